// A Qt program receives the component's events in Qt's own event loop: a
// QSocketNotifier watches the main thread's queue (Linux) and hands what is
// due to the component. It runs a command and prints its lines and exit code.
//   qt_loop sh -c 'echo one; echo two'
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <platform/Application.h>
#include <platform/Text.h>
#include <process/CommandLine.h>
#include <process/ConsoleProcess.h>

using namespace cps;

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qt_loop PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    // Readable exactly while messages wait; Qt calls back while it is.
    QSocketNotifier Queue(static_cast<qintptr>(Application->WakeHandle()), QSocketNotifier::Read);
    QObject::connect(&Queue, &QSocketNotifier::activated, [] { Application->HandleDueMessages(); });

    TConsoleProcess Process(nullptr);
    Process.SetCommandLine(Utf8ToString(BuildCommandLine(std::vector<std::string>(argv + 1, argv + argc))));
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    std::vector<String> Lines;
    Process.SetOnRead([&](TObject*, const String& S, bool StartsOnNewLine) {
        if (StartsOnNewLine || Lines.empty())
            Lines.push_back(S);
        else
            Lines.back() = S;
    });
    Process.OnTerminate = [&](TObject*, Cardinal ExitCode) {
        if (!Lines.empty() && Lines.back().empty())
            Lines.pop_back();
        for (const String& Line : Lines)
            std::printf("%s\n", StringToUtf8(Line).c_str());
        std::printf("exit code %u\n", static_cast<unsigned>(ExitCode));
        QCoreApplication::exit(0);
    };
    try {
        Process.Run();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "qt_loop: %s\n", E.what());
        return 1;
    }
    return QCoreApplication::exec();
}
