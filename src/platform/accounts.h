#pragma once
// Users and groups by name, for the attribute dialog's owner and group: who may be chosen
// there. Only the administrator may give a file another owner; an owner may give it any group
// he is a member of, the administrator any group.
#include <QString>
#include <vector>

namespace platform {

struct Account {
    unsigned id = 0;
    QString name;
};

class Accounts {
public:
    // The name of a user or a group; its number when it has none.
    static QString userName(unsigned uid);
    static QString groupName(unsigned gid);
    // Whether this process may give files another owner.
    static bool mayChangeOwner();
    static unsigned currentUser();
    // Every user by name, for the administrator (at most a few thousand); empty otherwise.
    static std::vector<Account> assignableOwners();
    // The groups a file of this user may be given: his own groups, or every group for the
    // administrator; by name.
    static std::vector<Account> assignableGroups();
};

} // namespace platform
