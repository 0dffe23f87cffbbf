#include "platform/defaultapplication.h"

#include "platform/textdecoding.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <memory>

namespace platform {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct StrvFree {
    void operator()(char** strings) const { g_strfreev(strings); }
};

// A desktop entry's field code stands for files, URLs, the icon or the name; "%%" is a "%".
bool isFieldCode(const char* word) {
    return word[0] == '%' && word[1] != '\0' && word[1] != '%' && word[2] == '\0';
}

} // namespace

DefaultApplication defaultApplication(const QString& mimeType) {
    const QByteArray type = mimeType.toUtf8();
    std::unique_ptr<GAppInfo, GObjectUnref> app(
        g_app_info_get_default_for_type(type.constData(), FALSE));
    if (!app) {
        return {};
    }
    DefaultApplication result;
    result.terminal = G_IS_DESKTOP_APP_INFO(app.get()) &&
                      g_desktop_app_info_get_boolean(G_DESKTOP_APP_INFO(app.get()), "Terminal");
    const char* commandLine = g_app_info_get_commandline(app.get());
    if (!commandLine) {
        const char* executable = g_app_info_get_executable(app.get());
        if (executable) {
            result.command << fileNameFromBytes(executable);
        }
        return result;
    }
    char** rawWords = nullptr;
    if (!g_shell_parse_argv(commandLine, nullptr, &rawWords, nullptr)) {
        return {};
    }
    std::unique_ptr<char*, StrvFree> words(rawWords);
    for (char** word = rawWords; *word; ++word) {
        if (isFieldCode(*word)) {
            continue;
        }
        QString text = fileNameFromBytes(*word);
        text.replace(QStringLiteral("%%"), QStringLiteral("%"));
        result.command << text;
    }
    return result;
}

} // namespace platform
