// Loading and saving the settings file as it grows to the size limit, in
// the shapes that once cost quadratic time or an allocation per name: many
// tiny sections, many keys in one section. Time should grow linearly with
// the size (the complexity fit says so), and the heap kept while the file
// is open should stay a small multiple of it.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include "profile_file.h"

namespace {

const QString G = QStringLiteral("Global");

QByteArray tinySections(qsizetype size)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size - 64; ++i)
        bytes += "[" + QByteArray::number(i) + "]\r\n";
    return bytes + "[Global]\r\nET1=x\r\n";
}

QByteArray manyKeys(qsizetype size)
{
    QByteArray bytes = "[Global]\r\n";
    for (int i = 0; bytes.size() < size - 64; ++i)
        bytes += "k" + QByteArray::number(i) + "=\r\n";
    return bytes + "ET1=x\r\n";
}

void loadAndSave(benchmark::State& state, QByteArray (*shape)(qsizetype))
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brelkin.ini"));
    const QByteArray bytes = shape(state.range(0));
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();

        storage::ProfileFile settings(path);
        for (const char* key : {"Top", "Left", "Maximized", "ET1", "ET2", "ET3", "ODDS1", "ODDS2", "ODDS3",
                 "INVESAMOUNT", "COMM1", "COMM2", "COMM1ENABLED", "COMM2ENABLED", "RoundingIndex"})
            benchmark::DoNotOptimize(settings.readString(G, QString::fromLatin1(key), QString()));
        heap = double(mallinfo2().uordblks - before);
        for (const char* key : {"Width", "Height", "Top", "Left", "Maximized", "ET1", "ET2", "ET3", "INVESAMOUNT",
                 "ODDS1", "ODDS2", "ODDS3", "COMM1", "COMM2", "COMM1ENABLED", "COMM2ENABLED", "RoundingIndex"})
            settings.writeString(G, QString::fromLatin1(key), QStringLiteral("value"));
        benchmark::DoNotOptimize(settings.save());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetComplexityN(bytes.size());
    state.counters["heap_per_file_byte"] = heap / double(bytes.size());
}

void BM_TinySections(benchmark::State& state) { loadAndSave(state, tinySections); }
void BM_ManyKeys(benchmark::State& state) { loadAndSave(state, manyKeys); }

} // namespace

BENCHMARK(BM_TinySections)->RangeMultiplier(4)->Range(16 << 10, storage::ProfileFile::kMaxFileSize)->Complexity(benchmark::oN);
BENCHMARK(BM_ManyKeys)->RangeMultiplier(4)->Range(16 << 10, storage::ProfileFile::kMaxFileSize)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
