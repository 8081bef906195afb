// Expanding a folder of 10 000 subfolders in the folder tree: enumeration, node creation, sorting, layout
// and the first paint, which asks the rows on screen whether they have subfolders.
#include "components/shell_tree.h"
#include "support/bench_usage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

const char* const cantrevo::bench::usageText = R"(Usage: bench_shell_tree_bench [benchmark options]

Expands a folder of 10 000 subfolders in the folder tree, ten times: enumeration, node creation,
sorting, layout and the first paint. Figures: time per expansion, subfolders.
)";

namespace cantrevo {
namespace {

constexpr int subfolderCount = 10000;

// home/big with the subfolders, every tenth holding one of its own.
class BigFolder {
public:
    BigFolder() {
        QDir home(temp_.path());
        home.mkpath(QStringLiteral("home/big"));
        QDir big(temp_.path() + QStringLiteral("/home/big"));
        for (int i = 0; i < subfolderCount; ++i) {
            const QString name = QStringLiteral("take %1").arg(i);
            big.mkdir(name);
            if (i % 10 == 0)
                big.mkpath(name + QStringLiteral("/inner"));
        }
    }
    QString home() const { return temp_.path() + QStringLiteral("/home"); }

private:
    QTemporaryDir temp_;
};

void expandBigFolder(benchmark::State& state) {
    static const BigFolder folder;
    const QString home = folder.home();
    for (auto _ : state) {
        state.PauseTiming();
        ShellTree tree(ShellNamespace::Roots{home, home + QStringLiteral("/Desktop"), {}});
        tree.setRootUsePIDL(false);
        tree.setRootDir(home);
        tree.Loaded();
        tree.resize(400, 600);
        tree.show();
        QApplication::processEvents();
        const QModelIndex big = tree.model()->index(0, 0, tree.model()->index(0, 0));
        state.ResumeTiming();

        tree.expand(big);
        tree.repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(tree.model()->rowCount(big));
    }
    state.counters["subfolders"] = subfolderCount;
}
BENCHMARK(expandBigFolder)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace cantrevo
