// A file system for tests that answers as slowly as a test asks: a small fixed tree whose
// every call waits first. It stands in for a network mount that stopped answering.
//
//   tandrel-slowfs CONTROL MOUNTPOINT
//
// CONTROL is a text file read at every call: "delay=MS" makes each call wait MS
// milliseconds, "readdelay=MS" makes reading a file's content wait MS milliseconds more (a
// file that opens but whose data do not come), "error=ERRNO" makes listing the root folder
// fail with ERRNO after the wait, "vanish=1" makes "/folder" go away for good once it has
// been opened (another program deleting it right after a caller looked).
// Every call is also logged, before it waits, as "TID CALL PATH" to CONTROL.calls: the thread
// of the caller, so a test can tell which of its threads asked the mount.
// The tree: "/file.txt", "/picture.png" (5 bytes each, no picture) and "/folder/inner.txt". Writes
// fail with EROFS. Nothing is cached by the kernel: every call of the caller reaches this server.
#define FUSE_USE_VERSION 31

#include <errno.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char* controlPath;
static FILE* callLog;

struct Control {
    long delayMs;
    long readDelayMs;
    int error;
    int vanish;
};

static struct Control readControl(void) {
    struct Control c = {0, 0, 0, 0};
    FILE* f = fopen(controlPath, "r");
    if (!f) {
        return c;
    }
    char line[128];
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "delay=", 6) == 0) {
            c.delayMs = atol(line + 6);
        } else if (strncmp(line, "readdelay=", 10) == 0) {
            c.readDelayMs = atol(line + 10);
        } else if (strncmp(line, "error=", 6) == 0) {
            c.error = atoi(line + 6);
        } else if (strncmp(line, "vanish=", 7) == 0) {
            c.vanish = atoi(line + 7);
        }
    }
    fclose(f);
    return c;
}

// In slices, so that a server told to end (its test went) does not wait out a long silence
// first: it unmounts once every call has returned.
static void waitMs(long ms) {
    struct fuse_session* session = fuse_get_session(fuse_get_context()->fuse);
    while (ms > 0 && !fuse_session_exited(session)) {
        const long slice = ms < 50 ? ms : 50;
        struct timespec ts = {0, slice * 1000000L};
        while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
        ms -= slice;
    }
}

// Logs the call, waits as the control file says; returns what the control file says.
static struct Control slowDown(const char* call, const char* path) {
    if (callLog) {
        fprintf(callLog, "%d %s %s\n", (int)fuse_get_context()->pid, call, path);
        fflush(callLog);
    }
    const struct Control c = readControl();
    waitMs(c.delayMs);
    if (strcmp(call, "read") == 0) {
        waitMs(c.readDelayMs);
    }
    return c;
}

static const char fileData[] = "hello";

// "/folder" has been opened while "vanish=1" was asked: it is gone with what it held.
static _Atomic int folderGone;

static int isFolder(const char* path) {
    return strcmp(path, "/folder") == 0 && !folderGone;
}

static int isFile(const char* path) {
    return strcmp(path, "/file.txt") == 0 || strcmp(path, "/picture.png") == 0 ||
           (strcmp(path, "/folder/inner.txt") == 0 && !folderGone);
}

static int slowGetattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    slowDown("getattr", path);
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") == 0 || isFolder(path)) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (isFile(path)) {
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = sizeof fileData - 1;
        return 0;
    }
    return -ENOENT;
}

static int slowReaddir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                       struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset;
    (void)fi;
    (void)flags;
    const int error = slowDown("readdir", path).error;
    if (error != 0 && strcmp(path, "/") == 0) {
        return -error;
    }
    fill(buf, ".", NULL, 0, 0);
    fill(buf, "..", NULL, 0, 0);
    if (strcmp(path, "/") == 0) {
        fill(buf, "file.txt", NULL, 0, 0);
        fill(buf, "picture.png", NULL, 0, 0);
        if (!folderGone) {
            fill(buf, "folder", NULL, 0, 0);
        }
    } else if (isFolder(path)) {
        fill(buf, "inner.txt", NULL, 0, 0);
    } else {
        return -ENOENT;
    }
    return 0;
}

static int slowOpendir(const char* path, struct fuse_file_info* fi) {
    (void)fi;
    const struct Control c = slowDown("opendir", path);
    if (strcmp(path, "/") != 0 && !isFolder(path)) {
        return -ENOENT;
    }
    if (c.vanish && isFolder(path)) {
        folderGone = 1;
    }
    return 0;
}

static int slowOpen(const char* path, struct fuse_file_info* fi) {
    slowDown("open", path);
    fi->direct_io = 1;
    if (!isFile(path)) {
        return -ENOENT;
    }
    return (fi->flags & O_ACCMODE) == O_RDONLY ? 0 : -EROFS;
}

static int slowRead(const char* path, char* buf, size_t size, off_t offset,
                    struct fuse_file_info* fi) {
    (void)fi;
    slowDown("read", path);
    const size_t length = sizeof fileData - 1;
    if ((size_t)offset >= length) {
        return 0;
    }
    if (offset + size > length) {
        size = length - (size_t)offset;
    }
    memcpy(buf, fileData + offset, size);
    return (int)size;
}

static int slowStatfs(const char* path, struct statvfs* st) {
    slowDown("statfs", path);
    memset(st, 0, sizeof *st);
    st->f_bsize = st->f_frsize = 4096;
    st->f_blocks = 1000;
    st->f_bfree = st->f_bavail = 500;
    st->f_namemax = 255;
    return 0;
}

static int slowMkdir(const char* path, mode_t mode) {
    (void)mode;
    slowDown("mkdir", path);
    return -EROFS;
}

static int slowCreate(const char* path, mode_t mode, struct fuse_file_info* fi) {
    (void)mode;
    (void)fi;
    slowDown("create", path);
    return -EROFS;
}

static const struct fuse_operations operations = {
    .getattr = slowGetattr,
    .opendir = slowOpendir,
    .readdir = slowReaddir,
    .open = slowOpen,
    .read = slowRead,
    .statfs = slowStatfs,
    .mkdir = slowMkdir,
    .create = slowCreate,
};

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s CONTROL MOUNTPOINT\n", argv[0]);
        return 2;
    }
    // A test that crashed or was killed does not unmount: the mount goes with it (SIGTERM
    // ends fuse_main, which unmounts).
    const pid_t parent = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) {
        return 1;
    }
    controlPath = argv[1];
    char logPath[4096];
    snprintf(logPath, sizeof logPath, "%s.calls", controlPath);
    callLog = fopen(logPath, "a");
    // Foreground; several requests wait at once, as on a real mount. No attribute, entry or
    // page caching: a call made while the mount keeps silent waits, however recent the last.
    char* args[] = {
        argv[0], "-f",
        "-o",    "fsname=tandrel-slowfs,attr_timeout=0,entry_timeout=0,negative_timeout=0",
        argv[2], NULL};
    return fuse_main(5, args, &operations, NULL);
}
