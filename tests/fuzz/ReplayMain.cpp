// Runs the fuzz target once on every file named (or every file of every
// folder named), for builds without libFuzzer: replays what a fuzz run found
// under the sanitizers of the normal build. Prints each file's time.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void RunFile(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
        return;
    }
    const QByteArray bytes = f.readAll();
    QElapsedTimer t;
    t.start();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    std::printf("%8lld ms  %s\n", static_cast<long long>(t.elapsed()), qPrintable(name));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            for (const QFileInfo &fi : QDir(arg).entryInfoList(QDir::Files, QDir::Name))
                RunFile(fi.filePath());
        } else {
            RunFile(arg);
        }
    }
    return 0;
}
