#include "platform/applications.h"

#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <QMimeDatabase>
#include <algorithm>
#include <memory>

#include <gio/gio.h>

namespace platform {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
struct GFreeChars {
    void operator()(char* text) const { g_free(text); }
};
struct AppListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using AppList = std::unique_ptr<GList, AppListFree>;

Application describe(GAppInfo* app, bool isDefault) {
    Application a;
    a.id = QString::fromUtf8(g_app_info_get_id(app) ? g_app_info_get_id(app) : "");
    a.name = QString::fromUtf8(g_app_info_get_display_name(app));
    const char* command = g_app_info_get_commandline(app);
    a.commandLine = command ? QString::fromUtf8(command) : QString();
    a.isDefault = isDefault;
    return a;
}

GAppInfo* findApp(const QString& id) {
    AppList all(g_app_info_get_all());
    for (GList* it = all.get(); it; it = it->next) {
        auto* app = G_APP_INFO(it->data);
        const char* appId = g_app_info_get_id(app);
        if (appId && id == QString::fromUtf8(appId)) {
            return G_APP_INFO(g_object_ref(app));
        }
    }
    return nullptr;
}

QString launchWith(GAppInfo* app, const QStringList& paths) {
    std::vector<GObjectPtr<GFile>> files;
    GList* list = nullptr;
    for (const QString& path : paths) {
        files.emplace_back(g_file_new_for_path(fileNameToBytes(path).constData()));
        list = g_list_append(list, files.back().get());
    }
    GError* raw = nullptr;
    const bool ok = g_app_info_launch(app, list, nullptr, &raw);
    g_list_free(list);
    ErrorPtr error(raw);
    if (ok) {
        return {};
    }
    return error ? QString::fromUtf8(error->message)
                 : Texts::current().text("The program did not start.");
}

} // namespace

QString Applications::mimeTypeOf(const QString& path) {
    return QMimeDatabase().mimeTypeForFile(path).name();
}

std::vector<Application> Applications::forType(const QString& mimeType) {
    const QByteArray type = mimeType.toUtf8();
    std::vector<Application> result;
    GObjectPtr<GAppInfo> def(g_app_info_get_default_for_type(type.constData(), FALSE));
    QStringList seen;
    if (def) {
        result.push_back(describe(def.get(), true));
        seen << result.back().id;
    }
    AppList lists[] = {AppList(g_app_info_get_recommended_for_type(type.constData())),
                       AppList(g_app_info_get_all_for_type(type.constData()))};
    for (const AppList& list : lists) {
        for (GList* it = list.get(); it; it = it->next) {
            Application a = describe(G_APP_INFO(it->data), false);
            if (!seen.contains(a.id)) {
                seen << a.id;
                result.push_back(std::move(a));
            }
        }
    }
    return result;
}

QString Applications::defaultCommandLine(const QString& path) {
    const QString type = mimeTypeOf(path);
    GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type.toUtf8().constData(), FALSE));
    if (!app) {
        return {};
    }
    const char* command = g_app_info_get_commandline(app.get());
    return command ? QString::fromUtf8(command) : QString();
}

QString Applications::setDefault(const QString& id, const QString& mimeType) {
    GObjectPtr<GAppInfo> app(findApp(id));
    if (!app) {
        return Texts::current().text("No application %1 is installed.").arg(id);
    }
    GError* raw = nullptr;
    if (g_app_info_set_as_default_for_type(app.get(), mimeType.toUtf8().constData(), &raw)) {
        return {};
    }
    ErrorPtr error(raw);
    return error ? QString::fromUtf8(error->message) : QString();
}

QString Applications::launch(const QString& id, const QStringList& paths) {
    GObjectPtr<GAppInfo> app(findApp(id));
    if (!app) {
        return Texts::current().text("No application %1 is installed.").arg(id);
    }
    return launchWith(app.get(), paths);
}

QString Applications::launchCommand(const QString& command, const QStringList& paths,
                                    const QString& mimeType, bool rememberAsDefault) {
    QString line = command.trimmed();
    if (line.isEmpty()) {
        return Texts::current().text("No command was given.");
    }
    // Without a placeholder GIO would start the program without the file.
    static const char* const codes[] = {"%f", "%F", "%u", "%U"};
    if (std::none_of(std::begin(codes), std::end(codes),
                     [&](const char* c) { return line.contains(QLatin1String(c)); })) {
        line += QStringLiteral(" %F");
    }
    GError* raw = nullptr;
    GObjectPtr<GAppInfo> app(g_app_info_create_from_commandline(line.toUtf8().constData(), nullptr,
                                                                G_APP_INFO_CREATE_NONE, &raw));
    ErrorPtr error(raw);
    if (!app) {
        return error ? QString::fromUtf8(error->message) : QString();
    }
    if (rememberAsDefault) {
        raw = nullptr;
        if (!g_app_info_set_as_default_for_type(app.get(), mimeType.toUtf8().constData(), &raw)) {
            ErrorPtr failed(raw);
            return failed ? QString::fromUtf8(failed->message) : QString();
        }
    }
    return launchWith(app.get(), paths);
}

} // namespace platform
