// tandrel-bench encrypt FILE PASSWORD / decrypt [--unchecked] FILE PASSWORD: transforms one
// file exactly as the encryption window's run does (attributes, owner, ACLs and mode kept,
// password check written and checked, files another program writes refused) and prints the
// rate; exit status 1 when the file was not transformed. --unchecked answers Yes to the
// question about a file without a password check.
// tandrel-bench cipher MIB: the block cipher alone in CBC over MIB mebibytes in memory,
// beside libgcrypt's Twofish CBC when the bench was built with libgcrypt.
#include "benchcommand.h"
#include "platform/textdecoding.h"

#include "crypto/vxaestwo.h"
#include "encryption/encryptionrun.h"
#include "encryption/fileencryption.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <vector>

#ifdef TANDREL_HAVE_LIBGCRYPT
#include <gcrypt.h>
#endif

namespace {

// Wall-clock and CPU time together: on a busy machine the CPU rate is the steadier figure.
struct Timer {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();

    double wallSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
    double cpuSeconds() const { return double(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

long peakRssKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Prints what the window would show; the confirmation is answered yes, the question about
// files without a password check by the command line.
class ConsoleView : public platform::RunView {
public:
    explicit ConsoleView(bool allowUnchecked) : allowUnchecked_(allowUnchecked) {}
    platform::Button ask(const QString& text, platform::MessageIcon,
                         platform::Buttons buttons) override {
        if (!(buttons & platform::Yes)) {
            return platform::Ok;
        }
        if (!allowUnchecked_) {
            std::fprintf(stderr, "%s\n--unchecked decrypts them anyway\n",
                         qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
        }
        return allowUnchecked_ ? platform::Yes : platform::No;
    }

private:
    bool allowUnchecked_;
};

int transformFile(std::vector<std::string> args, bool encrypt) {
    const auto unchecked = std::find(args.begin(), args.end(), std::string("--unchecked"));
    const bool allowUnchecked = !encrypt && unchecked != args.end();
    if (allowUnchecked) {
        args.erase(unchecked);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tandrel-bench %s\n",
                     encrypt ? "encrypt FILE PASSWORD" : "decrypt [--unchecked] FILE PASSWORD");
        return 2;
    }
    // By bytes, as the panels name files: names that are not UTF-8 included.
    const QString path = platform::fileNameFromBytes(args[0].c_str());
    const QString password = QString::fromLocal8Bit(args[1].c_str());
    struct stat st {};
    const double size = ::stat(args[0].c_str(), &st) == 0 ? double(st.st_size) : 0;
    const Timer timer;
    ConsoleView view(allowUnchecked);
    encryption::EncryptionRun::Request request;
    request.paths = {path};
    request.decrypting = !encrypt;
    request.password = password;
    request.repeated = password;
    encryption::EncryptionRun run(std::move(request), view);
    const bool confirmed = run.confirm() == encryption::EncryptionRun::Confirmation::Go;
    const encryption::EncryptionSummary summary =
        confirmed ? run.run(platform::StopToken()) : encryption::EncryptionSummary();
    const double seconds = timer.wallSeconds();
    const double cpuSeconds = timer.cpuSeconds();
    for (const QString& failure : summary.failures) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    }
    for (const QString& partly : summary.notFullyProtected) {
        std::fprintf(stderr, "not fully protected: %s\n", qPrintable(partly));
    }
    if (summary.transformed != 1) {
        return 1;
    }
    std::printf("%s %.0f bytes in %.3f s: %.1f MB/s (CPU %.3f s: %.1f MB/s; peak RSS %ld KiB)\n",
                encrypt ? "encrypt" : "decrypt", size, seconds, size / 1e6 / seconds, cpuSeconds,
                size / 1e6 / cpuSeconds, peakRssKiB());
    return 0;
}

void report(const char* what, double bytes, const Timer& timer) {
    const double wall = timer.wallSeconds();
    const double cpu = timer.cpuSeconds();
    std::printf("%-30s %8.1f MB/s   (CPU time: %8.1f MB/s)\n", what, bytes / 1e6 / wall,
                bytes / 1e6 / cpu);
}

#ifdef TANDREL_HAVE_LIBGCRYPT
void gcryptCbc(std::vector<std::uint8_t>& buffer, int rounds, bool encrypt) {
    if (!gcry_check_version(nullptr)) {
        return;
    }
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CBC, 0) != 0) {
        return;
    }
    std::uint8_t key[32] = {1, 2, 3};
    std::uint8_t iv[16] = {};
    gcry_cipher_setkey(handle, key, sizeof key);
    gcry_cipher_setiv(handle, iv, sizeof iv);
    const Timer timer;
    for (int i = 0; i < rounds; ++i) {
        if (encrypt) {
            gcry_cipher_encrypt(handle, buffer.data(), buffer.size(), nullptr, 0);
        } else {
            gcry_cipher_decrypt(handle, buffer.data(), buffer.size(), nullptr, 0);
        }
    }
    report(encrypt ? "libgcrypt Twofish CBC encrypt" : "libgcrypt Twofish CBC decrypt",
           double(buffer.size()) * rounds, timer);
    gcry_cipher_close(handle);
}
#endif

int cipher(const std::vector<std::string>& args) {
    const int mib = args.size() == 1 ? std::atoi(args[0].c_str()) : 0;
    if (mib <= 0) {
        std::fprintf(stderr, "usage: tandrel-bench cipher MIB\n");
        return 2;
    }
    // One mebibyte transformed MIB times with the chaining running on.
    std::vector<std::uint8_t> buffer(1 << 20);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = std::uint8_t(i * 7);
    }
    const double bytes = double(buffer.size()) * mib;
    std::uint8_t key[32] = {1, 2, 3};

    crypto::VxAESTwo vx;
    vx.init(key, sizeof key);
    {
        const Timer timer;
        for (int i = 0; i < mib; ++i) {
            vx.cbcEncrypt(buffer.data(), buffer.data(), buffer.size());
        }
        report("VxAESTwo CBC encrypt", bytes, timer);
    }
    vx.reset();
    {
        const Timer timer;
        for (int i = 0; i < mib; ++i) {
            vx.cbcDecrypt(buffer.data(), buffer.data(), buffer.size());
        }
        report("VxAESTwo CBC decrypt", bytes, timer);
    }

#ifdef TANDREL_HAVE_LIBGCRYPT
    gcryptCbc(buffer, mib, true);
    gcryptCbc(buffer, mib, false);
#else
    std::printf("(built without libgcrypt: no comparison)\n");
#endif
    return 0;
}

const BenchCommand encryptCommand("encrypt", "FILE PASSWORD",
                                  [](const std::vector<std::string>& args) {
                                      return transformFile(args, true);
                                  });
const BenchCommand decryptCommand("decrypt", "[--unchecked] FILE PASSWORD",
                                  [](const std::vector<std::string>& args) {
                                      return transformFile(args, false);
                                  });
const BenchCommand cipherCommand("cipher", "MIB", cipher);

} // namespace
