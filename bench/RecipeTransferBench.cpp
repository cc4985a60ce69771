// The recipe page's transfers against the emulated unit, whole and taken
// apart: an upload (865 "rPRR" exchanges, 7,560 keys into the file) and a
// download (865 "cPRW" exchanges and ten stores, the same keys read back),
// the exchanges on their own, and the file work done key by key through the
// profile functions (each write locks, re-reads, rewrites and syncs the
// file), which the page avoids by reading and writing the file whole. Run at
// QM_TIME_SCALE=1.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "afconsole/core/QMRMXDlg.h"
#include "afconsole/core/QMRMXResources.h"
#include "afconsole/rules/RecipeParameterFile.h"
#include "bench/BenchMain.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/IniDocument.h"
#include "platform/base/Paths.h"
#include "platform/base/PrivateProfile.h"
#include "platform/ui/QuiescencePump.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "tests/emulator/Emulator.h"

namespace {

using namespace qm::console;

const char16_t* const kFile = u"C:\\recipes\\bench.ini";

// Answers the page's file dialog with the bench file and every box with its default.
class Answers : public qm::ui::DialogResponder {
public:
    int AnswerMessageBox(const qm::ui::MessageBoxRequest& request) override {
        return qm::ui::DefaultMessageBoxAnswer(request.m_type);
    }
    std::optional<std::u16string> AnswerFileDialog(const qm::ui::FileDialogRequest&) override { return kFile; }
};

// The console connected to an emulated unit, the recipe page made.
struct Console {
    Console() {
        std::filesystem::create_directories(*qm::HostPath("C:\\recipes"));
        emulator.AddDevice(qm::emulator::EmulatedDeviceConfig::ForProductId(0x7803));
        dlg = std::make_unique<CQMRMXDlg>();
        dlg->Create(IDD_QMRMX_DIALOG);
        qm::ui::PumpUntil([&] { return dlg->m_bConnected == 1; });
        qm::ui::PumpUntilQuiescent(1000);
        previous = qm::ui::SetDialogResponder(&answers);
    }
    ~Console() {
        qm::ui::SetDialogResponder(previous);
        dlg->DestroyWindow();
    }
    Cus_Tab08& Page() { return dlg->m_cusDlg01.m_tab08; }
    void Wait() { qm::ui::PumpUntil([&] { return !Page().Transferring(); }, 600000); }
    // A fresh file with every block of the unit.
    void Upload();

    qm::emulator::Emulator emulator;
    std::unique_ptr<CQMRMXDlg> dlg;
    Answers answers;
    qm::ui::DialogResponder* previous = nullptr;
};

void RemoveFile() { std::filesystem::remove(*qm::HostPath(CString(kFile).Utf8())); }

void Console::Upload() {
    RemoveFile();
    Page().OnBnClickedUpload();
    Wait();
}

CString Decimal(int value) {
    CString text;
    text.Format(u"%d", value);
    return text;
}

void BM_Upload(benchmark::State& state) {
    Console console;
    for (auto _ : state) console.Upload();
}
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_UploadExchangesOnly(benchmark::State& state) {
    Console console;
    for (auto _ : state)
        for (int block = 0; block < kParameterBlocks; ++block) console.dlg->SendCommand(u"rPRR" + Decimal(block));
}
BENCHMARK(BM_UploadExchangesOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The keys of an upload written one by one through the profile functions.
void BM_KeyByKeyProfileWrites(benchmark::State& state) {
    Console console;
    int writes = 0;
    for (auto _ : state) {
        RemoveFile();
        for (int block = 0; block < kParameterBlocks; ++block) {
            const CString section(ParameterBlockSection(block).c_str());
            for (int key = 1; key <= ParameterBlockKeyCount(block); ++key, ++writes)
                ::WritePrivateProfileStringW(section, Decimal(key), Decimal(block * 10 + key), kFile);
        }
    }
    state.counters["writes"] = writes;
}
BENCHMARK(BM_KeyByKeyProfileWrites)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The page's own file work for an upload: the keys gathered in memory, the
// file written whole twice.
void BM_UploadFileWorkOnly(benchmark::State& state) {
    Console console;
    const std::filesystem::path file = *qm::HostPath(CString(kFile).Utf8());
    for (auto _ : state) {
        qm::IniDocument document;
        for (int block = 0; block < kParameterBlocks; ++block) {
            const std::string section = ParameterBlockSection(block);
            for (int key = 1; key <= ParameterBlockKeyCount(block); ++key)
                document.SetValue(section, std::to_string(key), std::to_string(block * 10 + key));
            if (block == 0 || block == kLastParameterBlock) qm::WriteFileAtomically(file, document.Serialize());
        }
    }
}
BENCHMARK(BM_UploadFileWorkOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Download(benchmark::State& state) {
    Console console;
    console.Upload();
    for (auto _ : state) {
        console.Page().OnBnClickedDownload();
        console.Wait();
    }
}
BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DownloadExchangesOnly(benchmark::State& state) {
    Console console;
    for (auto _ : state)
        for (int block = 0; block < kParameterBlocks; ++block) {
            if (IsParameterStorePoint(block)) console.dlg->SendCommand(u"cDEA7");
            CString values = Decimal(block);
            for (int key = 1; key <= ParameterBlockKeyCount(block); ++key) values += u"," + Decimal(key);
            console.dlg->SendCommand(u"cPRW" + values);
        }
}
BENCHMARK(BM_DownloadExchangesOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The keys of a download read one by one through the profile functions.
void BM_KeyByKeyProfileReads(benchmark::State& state) {
    Console console;
    console.Upload();
    for (auto _ : state) {
        for (int block = 0; block < kParameterBlocks; ++block) {
            const CString section(ParameterBlockSection(block).c_str());
            for (int key = 1; key <= ParameterBlockKeyCount(block); ++key) {
                WCHAR value[kIniValueBuffer] = {};
                ::GetPrivateProfileStringW(section, Decimal(key), u"ERROR", value, kIniValueBuffer, kFile);
                benchmark::DoNotOptimize(value);
            }
        }
    }
}
BENCHMARK(BM_KeyByKeyProfileReads)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qm::res::Registration resources(&kQMRMXResources);
    return qm::bench::RunInOwnRoot(argc, argv, "1");
}
