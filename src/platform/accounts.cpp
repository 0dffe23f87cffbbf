#include "platform/accounts.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace platform {

namespace {

// A directory service can hold more accounts than a list should show.
constexpr std::size_t MaxAccounts = 5000;

void sortByName(std::vector<Account>& accounts) {
    std::sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

// The names are looked up on workers: the reentrant calls, with a buffer of their own.
QString Accounts::userName(unsigned uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return QString::number(uid);
    }
    return QString::fromLocal8Bit(found->pw_name);
}

QString Accounts::groupName(unsigned gid) {
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(65536);
    if (::getgrgid_r(gid_t(gid), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return QString::number(gid);
    }
    return QString::fromLocal8Bit(found->gr_name);
}

bool Accounts::mayChangeOwner() {
    return ::geteuid() == 0;
}

unsigned Accounts::currentUser() {
    return unsigned(::geteuid());
}

std::vector<Account> Accounts::assignableOwners() {
    std::vector<Account> owners;
    if (!mayChangeOwner()) {
        return owners;
    }
    std::set<unsigned> seen;
    ::setpwent();
    while (const struct passwd* entry = ::getpwent()) {
        if (seen.insert(unsigned(entry->pw_uid)).second) {
            owners.push_back({unsigned(entry->pw_uid), QString::fromLocal8Bit(entry->pw_name)});
        }
        if (owners.size() >= MaxAccounts) {
            break;
        }
    }
    ::endpwent();
    sortByName(owners);
    return owners;
}

std::vector<Account> Accounts::assignableGroups() {
    std::vector<Account> groups;
    std::set<unsigned> seen;
    if (mayChangeOwner()) {
        ::setgrent();
        while (const struct group* entry = ::getgrent()) {
            if (seen.insert(unsigned(entry->gr_gid)).second) {
                groups.push_back({unsigned(entry->gr_gid), QString::fromLocal8Bit(entry->gr_name)});
            }
            if (groups.size() >= MaxAccounts) {
                break;
            }
        }
        ::endgrent();
    } else {
        const int count = ::getgroups(0, nullptr);
        std::vector<gid_t> ids(std::size_t(std::max(count, 0)) + 1);
        const int got = ::getgroups(int(ids.size()) - 1, ids.data());
        ids.resize(std::size_t(std::max(got, 0)));
        ids.push_back(::getegid());
        for (const gid_t id : ids) {
            if (seen.insert(unsigned(id)).second) {
                groups.push_back({unsigned(id), groupName(unsigned(id))});
            }
        }
    }
    sortByName(groups);
    return groups;
}

} // namespace platform
