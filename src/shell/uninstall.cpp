#include "shell/uninstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include "platform/host.h"
#include "shell/local_server.h"
#include "shell/qt_host.h"
#include "shell/settings_store.h"
#include "shell/ui_text.h"
#include "shell/viewer.h"

namespace tolven::shell {

namespace {

bool viewer_running(const QString& name) {
    QLocalSocket s;
    s.connectToServer(name);
    return s.waitForConnected(300);
}

} // namespace

void remove_user_settings() {
    const QString file = QString::fromStdString(settings_file_path());
    QFile::remove(file);
    QDir folder = QFileInfo(file).dir();
    if (folder.dirName() == "TOLVEN" && folder.isEmpty()) folder.rmdir(folder.absolutePath());
}

int run_uninstaller(Viewer& v, const std::string& service) {
    std::string name = service.empty() ? service_name() : service;
    if (viewer_running(QString::fromStdString(name))) {
        if (!show_message_box(*v.answers, nullptr, ui(kTextUninstallQuestion, v.state.english_ui),
                              kBoxQuestion))
            return 1;
        // Ask every viewer that answers to close, one after the other.
        for (int i = 0; i < 64 && viewer_running(QString::fromStdString(name)); ++i)
            if (send_open_command("[close()]", 3000, name).empty()) break;
    }
    remove_user_settings();
    return 1;
}

} // namespace tolven::shell
