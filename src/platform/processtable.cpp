#include "platform/processtable.h"

#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The numeric entries of /proc, each a pid.
template <typename Visit> void forEachPid(Visit visit) {
    std::unique_ptr<DIR, DirClose> proc(opendir("/proc"));
    if (!proc) {
        return;
    }
    while (const dirent* entry = readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && end && *end == '\0') {
            visit(pid_t(pid));
        }
    }
}

// The text of a small /proc file; empty when it cannot be read.
QByteArray readSmallFile(const char* path) {
    UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return {};
    }
    QByteArray text(4096, Qt::Uninitialized);
    qsizetype used = 0;
    while (used < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + used, std::size_t(text.size() - used));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        used += n;
    }
    text.truncate(used);
    return text;
}

// /proc/PID/stat is "pid (name) state ppid pgrp ..."; the name may hold blanks and
// parentheses, so the fields are counted from the last ")".
bool parseStat(const QByteArray& stat, ProcessInfo* info) {
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= stat.size()) {
        return false;
    }
    info->name = fileNameFromBytes(stat.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 3 || fields[0].isEmpty()) {
        return false;
    }
    info->state = fields[0].at(0);
    info->parent = pid_t(fields[1].toLong());
    info->group = pid_t(fields[2].toLong());
    return true;
}

bool readStat(pid_t pid, ProcessInfo* info) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    info->pid = pid;
    return parseStat(readSmallFile(path), info);
}

QString readExe(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/exe", int(pid));
    char target[4096];
    const ssize_t n = readlink(path, target, sizeof target - 1);
    if (n <= 0) {
        return {};
    }
    target[n] = '\0';
    return fileNameFromBytes(target);
}

} // namespace

bool ProcessTable::read(pid_t pid, ProcessInfo* info) {
    if (!readStat(pid, info)) {
        return false;
    }
    info->exe = readExe(pid);
    return true;
}

std::vector<ProcessInfo> ProcessTable::group(pid_t group) {
    std::vector<ProcessInfo> members;
    forEachPid([&](pid_t pid) {
        ProcessInfo info;
        if (readStat(pid, &info) && info.group == group) {
            info.exe = readExe(pid);
            members.push_back(std::move(info));
        }
    });
    std::sort(members.begin(), members.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return members;
}

bool ProcessTable::groupAlive(pid_t group) {
    bool alive = false;
    forEachPid([&](pid_t pid) {
        ProcessInfo info;
        if (!alive && readStat(pid, &info) && info.group == group && info.state != 'Z' &&
            info.state != 'X') {
            alive = true;
        }
    });
    return alive;
}

pid_t ProcessTable::findInGroup(pid_t group, const QString& name) {
    for (const ProcessInfo& info : ProcessTable::group(group)) {
        const QString base = info.exe.section(QLatin1Char('/'), -1);
        for (const QString& candidate : {info.name, info.exe, base}) {
            if (!candidate.isEmpty() && candidate.compare(name, Qt::CaseInsensitive) == 0) {
                return info.pid;
            }
        }
    }
    return 0;
}

} // namespace platform
