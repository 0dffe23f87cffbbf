#pragma once
// Looking up running processes in /proc: what the console window shows of the commands it
// started, and whether a process group it started still has a living member.
#include <QString>
#include <sys/types.h>
#include <vector>

namespace platform {

struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = '?'; // as /proc shows it: R, S, D, Z (zombie), ...
    QString name;     // the program name the kernel keeps (at most 15 bytes)
    QString exe;      // the full path of the program, when it may be read
};

class ProcessTable {
public:
    // Every process of the group, zombies included, in pid order.
    static std::vector<ProcessInfo> group(pid_t group);
    // Whether a process of the group is alive: zombies are dead.
    static bool groupAlive(pid_t group);
    // The first process of the group whose program name, full program path or the last
    // component of that path equals name, ignoring case; 0 when there is none.
    static pid_t findInGroup(pid_t group, const QString& name);
    // One process; nothing when it is gone. Fields that cannot be read stay empty.
    static bool read(pid_t pid, ProcessInfo* info);
};

} // namespace platform
