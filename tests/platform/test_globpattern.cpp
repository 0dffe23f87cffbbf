#include "platform/globpattern.h"

#include <gtest/gtest.h>

using platform::GlobPattern;

namespace {

// The shapes of the patterns in the MIME database's globs2 files, and the corners of the
// syntax: where "*" must give characters back, sets with ranges and negation, a ']' that
// belongs to the set, a '[' that opens none, letters in any case.
TEST(GlobPattern, MatchesWholeNamesWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"README*", "README", true},
        {"README*", "readme.md", true},
        {"README*", "xREADME", false},
        {"*~", "notes.txt~", true},
        {"*~", "notes.txt", false},
        {"*,v", "main.c,v", true},
        {"*%", "50%", true},
        {"*.[1-9]", "ls.1", true},
        {"*.[1-9]", "ls.0", false},
        {"*.[1-9]", "ls.10", false},
        {"*.anim[1-9j]", "a.animj", true},
        {"*.anim[1-9j]", "a.ANIMJ", true},
        {"*.anim[1-9j]", "a.anim", false},
        {"*.so.[0-9]*", "libz.so.1", true},
        {"*.so.[0-9]*", "libz.so.1.2.13", true},
        {"*.so.[0-9]*", "libz.so", false},
        {"*.so.[0-9]*", "libz.so.x", false},
        {"[0-9][0-9][0-9].vdr", "001.vdr", true},
        {"[0-9][0-9][0-9].vdr", "01.vdr", false},
        {"[0-9][0-9][0-9].vdr", "a01.vdr", false},
        {"makefile.*", "Makefile.am", true},
        {"makefile.*", "Makefile", false},
        {"callgrind.out*", "callgrind.out.1234", true},
        {"[Mm]akefile", "MAKEFILE", true},
        {"[!a-c]x", "dx", true},
        {"[!a-c]x", "bx", false},
        {"[^a-c]x", "Bx", false},
        {"[]a]b", "]b", true},
        {"[]a]b", "ab", true},
        {"a[b", "a[b", true},
        {"a[b", "ab", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
        {"**", "", true},
        {"*", "Ä.txt", true},
        {"ä*", "Äpfel", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobPattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.name)),
                  c.matches)
            << c.pattern << " against " << c.name;
    }
}

} // namespace
