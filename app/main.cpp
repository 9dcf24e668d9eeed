#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/Main.h"
#include "app/ProgramFiles.h"
#include "app/StopSignals.h"
#include "app/Version.h"
#include "icons/ThemedIcon.h"
#include "services/AutomationServer.h"
#include "services/Registration.h"
#include "services/StartMode.h"
#include "system/HomeDirectory.h"
#include "system/QtDiagnostics.h"
#include "system/SystemRegional.h"

namespace {

// The running executable's absolute path, for the activation file.
std::string ExecutablePath(const char* argv0) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string();
    return std::filesystem::absolute(argv0, ec).lexically_normal().string();
}

// REGSERVER and UNREGSERVER: the files only, then the exit code; no window,
// no display, no bus.
int RegisterServer(qx::services::TStartMode mode, const std::string& executable) {
    namespace svc = qx::services;
    std::string error;
    const bool ok = mode == svc::TStartMode::RegServer
                        ? svc::WriteRegistration(svc::UserDataDirectory(), executable,
                                                 svc::AutomationInterfaceFiles(), error)
                        : svc::RemoveRegistration(svc::UserDataDirectory(),
                                                  svc::AutomationInterfaceFiles(), error);
    if (ok) return 0;
    std::fprintf(stderr, "qxrirovozer: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    namespace svc = qx::services;
    // --help and --version need no display: answered before Qt starts.
    qx::TCommandLine commandLine = qx::ParseCommandLine(argc, argv);
    if (commandLine.Help || commandLine.Version) {
        const std::string program =
            QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
        const std::string text = commandLine.Help
                                     ? qx::UsageText(program.empty() ? "qxrirovozer" : program)
                                     : qx::VersionText(QX_FILE_VERSION);
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    int restCount = static_cast<int>(commandLine.Rest.size()) - 1;
    // The automation switches come next: registering needs no display.
    const svc::TStartMode mode = svc::ParseStartMode(
        std::vector<std::string>(commandLine.Rest.begin() + (restCount > 0 ? 1 : 0),
                                 commandLine.Rest.begin() + std::max(restCount, 0)));
    const std::string executable = ExecutablePath(argv[0]);
    if (mode == svc::TStartMode::RegServer || mode == svc::TStartMode::UnregServer)
        return RegisterServer(mode, executable);
    // Every other start refreshes the registration; a user who may not
    // write it still gets the program.
    std::string registrationError;
    const bool registered = svc::WriteRegistration(
        svc::UserDataDirectory(), executable, svc::AutomationInterfaceFiles(), registrationError);

    QApplication app(restCount, commandLine.Rest.data());
    qx::InstallQtDiagnostics();
    qx::SetApplicationNames(QX_FILE_VERSION);
    // The launcher's icon, and its name for desktops that match windows to
    // launchers.
    QApplication::setWindowIcon(qx::ThemedIcon(QStringLiteral("app/qxrirovozer")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tolvane.qxrirovozer"));
    qx::InitRegionalFromSystem();
    const QLoggingCategory& servicesLog = qx::DiagnosticCategory("qx.services");
    if (!registered)
        qCWarning(servicesLog) << "registration not refreshed:" << registrationError.c_str();

    // The class object is on the bus before the window, so a client that
    // had the program started is answered as soon as events run.
    svc::TAutomationServer automation(QDBusConnection::sessionBus());
    if (QString error; !automation.Start(&error)) qCWarning(servicesLog) << error;

    const QString program = QFileInfo(QApplication::applicationFilePath()).absoluteFilePath();
    qx::TStartOptions options;
    options.Arguments = QApplication::arguments().mid(1);
    options.Tracing = commandLine.Trace;
    // The workspace beside the program (in the user's configuration when
    // the program is installed where it may not write); the suite's home:
    // registered in the system settings, else the folder the program was
    // started in, else for an installed copy the suite installed with it.
    qx::TProgramPlaces places;
    places.Executable = program.toStdString();
    places.CurrentDirectory = QDir::currentPath().toStdString();
    places.RegisteredHome = qx::RegisteredHomeDirectory();
    places.ConfigHome = qx::UserConfigHome();
    places.ProgramFolderWritable =
        qx::IsWritableFolder(QFileInfo(program).absolutePath().toStdString());
    places.Layout.DataFromBin = QX_DATA_FROM_BIN;
    const qx::TProgramFiles files = qx::LocateProgramFiles(places);
    if (std::string error; !qx::SeedWorkspace(files.WorkspaceFile, files.WorkspaceSeed, error))
        qCWarning(qx::DiagnosticCategory("qx.workspace")) << error.c_str();
    options.WorkspaceFileName = QString::fromStdString(files.WorkspaceFile);
    options.HomeDirectory = QString::fromStdString(files.SuiteHome);
    options.LogDirectory = QString::fromStdString(files.LogFolder);
    // A log folder of the user's own may not exist yet.
    if (files.LogFolder != files.SuiteHome) {
        std::error_code ec;
        std::filesystem::create_directories(files.LogFolder, ec);
    }
    options.ProgramDirectory = QString::fromStdString(files.DataFolder);
    options.Link.emplace();
    options.ProductVersion = QX_PRODUCT_VERSION;
    options.FileVersion = QX_FILE_VERSION;
    options.BuildSource = QStringLiteral("Built from " QX_BUILD_SOURCE);
    if (QX_BUILD_DATE[0] != '\0') options.BuildSource += QStringLiteral(" of " QX_BUILD_DATE);
    options.ServiceBus = QDBusConnection::sessionBus();
    options.Automation = &automation;

    qx::TfrmQXZuz window(options);
    const qx::TStopSignals stopSignals(window);
    // Started by the bus for a client: the program ends with the last object
    // its clients release, through the window's shutdown, so the workspace is
    // saved and the connections closed.
    if (mode == svc::TStartMode::Automation) {
        QObject::connect(&automation, &svc::TAutomationServer::LastObjectReleased, &window,
                         [&window] {
                             window.ShutdownRequested = true;
                             window.close();
                         });
    }
    window.show();
    // Whoever starts the program and must know when it takes commands (the
    // stop signals included) asks for one line on stderr.
    if (qEnvironmentVariableIsSet("QX_REPORT_READY")) {
        QTimer::singleShot(0, &window, [] {
            std::fputs("qxrirovozer: ready\n", stderr);
            std::fflush(stderr);
        });
    }
    return QApplication::exec();
}
