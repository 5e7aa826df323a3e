// The Qt application and its event loop. The main-thread queue's descriptor
// is watched by a socket notifier, so the loop sleeps until a message or a
// window event arrives; each turn handles the queue for a bounded time only,
// so that a flood of messages leaves the windows responsive.
//
// The program's icon, shown by every window, is the set of PNG images among
// the program's Qt resources under :/program-icon/, one per size.
#include <QApplication>
#include <QDirIterator>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <platform/Application.h>

#include "qt/QtControl.qt.h"

namespace cps::gui {

namespace {

using TClock = TGuiApplication::TClock;

// How long one turn of the event loop may spend on queued messages before
// window events get their turn.
constexpr auto kQueueShare = std::chrono::milliseconds(20);

// Never destroyed: it lives until the process ends, as Qt's own globals are
// gone by the time static objects are destroyed.
struct TWindowSystem {
    QApplication* App = nullptr;
    QSocketNotifier* QueueNotifier = nullptr;
    QTimer* DeadlineTimer = nullptr;
};

TWindowSystem& WindowSystem()
{
    static TWindowSystem System;
    return System;
}

void HandleQueue()
{
    const auto End = TClock::now() + kQueueShare;
    // HandleMessage with a past deadline takes one waiting message, never waits.
    while (Application->HandleMessage(TClock::now()) && TClock::now() < End) {
    }
}

void SetProgramIcon()
{
    QIcon Icon;
    QDirIterator Images(QStringLiteral(":/program-icon"), {QStringLiteral("*.png")}, QDir::Files);
    while (Images.hasNext())
        Icon.addFile(Images.next());
    if (!Icon.isNull())
        QApplication::setWindowIcon(Icon);
}

QtMessageHandler PreviousMessageHandler = nullptr;

// Qt warns on standard error, once per font and script, when a font it falls
// back on for a character has no OpenType tables: nothing a user can act on,
// and a screenful of random bytes makes hundreds of such lines.
void HandleQtMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Type == QtWarningMsg && Message.trimmed().startsWith(QLatin1String("OpenType support missing for")))
        return;
    if (PreviousMessageHandler != nullptr) {
        PreviousMessageHandler(Type, Context, Message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Message)));
    if (Type == QtFatalMsg)
        std::abort();
}

}  // namespace

void InitializeWindowSystem()
{
    TWindowSystem& System = WindowSystem();
    if (System.QueueNotifier != nullptr)
        return;
    PreviousMessageHandler = qInstallMessageHandler(HandleQtMessage);
    if (QCoreApplication::instance() == nullptr) {
        static int Argc = 1;
        static char Name[] = "consolewindow";
        static char* Argv[] = {Name, nullptr};
        System.App = new QApplication(Argc, Argv);
    }
    SetProgramIcon();
    // The fonts the forms name, with metric-compatible ones where they are
    // not installed.
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    System.QueueNotifier =
        new QSocketNotifier(static_cast<qintptr>(Application->WakeHandle()), QSocketNotifier::Read);
    QObject::connect(System.QueueNotifier, &QSocketNotifier::activated, [] { HandleQueue(); });
    System.DeadlineTimer = new QTimer;
    System.DeadlineTimer->setSingleShot(true);
}

void RunEventLoop()
{
    QApplication::exec();
}

void QuitEventLoop()
{
    QCoreApplication::quit();
}

bool HandleEvents(TClock::time_point Deadline)
{
    InitializeWindowSystem();
    const auto Now = TClock::now();
    if (Now >= Deadline) {
        ProcessEvents();
        return false;
    }
    QTimer& Timer = *WindowSystem().DeadlineTimer;
    if (Deadline != TClock::time_point::max()) {
        const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Now).count();
        Timer.start(static_cast<int>(std::min<decltype(Left)>(Left, 24 * 60 * 60 * 1000)));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    Timer.stop();
    return TClock::now() < Deadline;
}

void ProcessEvents()
{
    InitializeWindowSystem();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ShowErrorMessage(const String& Title, const String& Message)
{
    QMessageBox::critical(nullptr, ToQString(Title), ToQString(Message));
}

void RingBell()
{
    QApplication::beep();
}

}  // namespace cps::gui
