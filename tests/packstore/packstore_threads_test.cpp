// PackStore on several threads: the background loaders read files of one pack on worker
// threads while the host opens and reads others, and may block in a read for loader tests.
#include "packstore_support.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace packtest;
using packwriter::PackFile;

constexpr unsigned kWaitMs = 20000;  // only bounds a broken run; no test measures time

class PackThreadsTest : public PackStoreFixture {
protected:
    PackThreadsTest() : PackStoreFixture("packthreads") {}
};

// Each worker reads its own file of one pack at scattered positions while the others do the
// same; the file system is released by the host while they read.
TEST_F(PackThreadsTest, ConcurrentReadsOfDifferentFilesOfOnePack) {
    constexpr int kThreads = 8;
    constexpr size_t kSize = 64 * 1024;
    std::vector<PackFile> files;
    for (int i = 0; i < kThreads; ++i)
        files.push_back({"f" + std::to_string(i) + ".bin", PatternBytes(kSize, static_cast<unsigned>(i + 1)), ""});
    FileSystemPtr fs = Create(WritePack("many.fsp", files), FILE_SYSTEM_PACK);
    ASSERT_TRUE(fs);
    // The workers use this plain pointer because fs itself is reset below. Each has finished
    // GetFile before it adds to ready, so no worker touches the pointer after the reset.
    IFileSystem* shared = fs.get();

    // The handshake has three steps: each worker opens its file and adds to ready, the host waits
    // for all eight and drops fs, and only then does go let the reading start. Every read
    // therefore happens after the release.
    std::atomic<int> ready(0);
    std::atomic<bool> go(false);
    std::atomic<int> mismatches(0);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it; what is captured by reference outlives the
        // workers, which are joined below.
        workers.emplace_back([&, t] {
            FilePtr f(shared->GetFile(("F" + std::to_string(t) + ".BIN").c_str()));
            const bool opened = f && f->Open("rb");
            // Counted even when the open failed, or the host would wait for the eighth worker
            // forever.
            ++ready;
            while (!go.load()) std::this_thread::yield();
            if (!opened) {
                ++mismatches;
                return;
            }
            const std::string& want = files[t].data;
            // A seed per worker gives each its own sequence, the same on every run; the unsigned
            // arithmetic may wrap.
            unsigned state = static_cast<unsigned>(t) * 7919u + 1u;
            std::vector<char> buf(4096);
            for (int round = 0; round < 300; ++round) {
                state = state * 1103515245u + 12345u;
                // pos falls in 0..65535 and len in 1..4096, so at least one byte is always due.
                const int pos = static_cast<int>((state >> 8) % kSize);
                const int len = static_cast<int>((state >> 4) % buf.size()) + 1;
                if (!f->Seek(pos, 0)) {
                    ++mismatches;
                    continue;
                }
                const int n = f->ReadPart(buf.data(), len);
                // A read that crosses the end is cut short: from 65000 with len 4096, 536 bytes
                // are expected.
                const int expect = std::min<int>(len, static_cast<int>(kSize) - pos);
                // The count is compared first, so a wrong or negative n never reaches the string's
                // length.
                if (n != expect || std::string(buf.data(), static_cast<size_t>(n)) != want.substr(pos, n))
                    ++mismatches;
            }
            // The last scattered read left the position anywhere; the whole file has to be read
            // from 0.
            f->Rewind();
            std::string all(kSize, '\0');
            if (!f->Read(&all[0], static_cast<int>(kSize)) || all != want) ++mismatches;
        });
    }
    while (ready.load() < kThreads) std::this_thread::yield();
    fs.reset();  // the workers' files keep the pack
    go.store(true);
    for (auto& w : workers) w.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(PackThreadsTest, ConcurrentLookupsAndReleases) {
    std::vector<PackFile> files;
    // File "n\7" holds "49", so the content tells which file a lookup really found.
    for (int i = 0; i < 50; ++i) files.push_back({"n\\" + std::to_string(i), std::to_string(i * i), ""});
    FileSystemPtr fs = Create(WritePack("names.fsp", files), FILE_SYSTEM_PACK);
    ASSERT_TRUE(fs);
    std::atomic<int> wrong(0);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Steps of 7 modulo 50 visit all 50 files every 50 rounds. The workers start
                // apart, at 0, 13, 26 and 39, and cross each other's files in later rounds.
                const int i = (round * 7 + t * 13) % 50;
                // Asked for with other case and the other separator than stored. The file is
                // released at the end of each round, so releases overlap the other workers'
                // lookups.
                FilePtr f(fs->GetFile(("N/" + std::to_string(i)).c_str()));
                std::string data;
                if (!f || !ReadAll(f.get(), &data) || data != std::to_string(i * i)) ++wrong;
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A blocked read holds up only its own file: the host still reads other files of the pack.
TEST_F(PackThreadsTest, BlockedReadsWaitUntilReleased) {
    FileSystemPtr fs = Create(WritePack("block.fsp", {{"slow.mfp", "slow data", ""}, {"fast.sfp", "fast", ""}}),
                              FILE_SYSTEM_PACK);
    ASSERT_TRUE(fs);
    FilePtr slow(fs->GetFile("slow.mfp"));
    ASSERT_TRUE(slow && slow->Open("rb"));
    // Set after the open, so only the read is held; the case differs from the stored name on
    // purpose.
    Api().blockReads("SLOW.mfp", 1);
    // -1 means the read has not returned, 0 that it failed, 1 that it succeeded.
    std::atomic<int> result(-1);
    std::string got(9, '\0');
    std::thread reader([&] { result = slow->Read(&got[0], 9) ? 1 : 0; });
    // Without this wait the check for -1 could pass merely because the thread had not started yet.
    ASSERT_TRUE(Api().waitBlocked(1, kWaitMs));
    EXPECT_EQ(Api().blockedReaders(), 1);
    EXPECT_EQ(result.load(), -1);

    FilePtr fast(fs->GetFile("fast.sfp"));
    ASSERT_TRUE(fast);
    std::string data;
    EXPECT_TRUE(ReadAll(fast.get(), &data));
    EXPECT_EQ(data, "fast");

    // Must come before the join, which would otherwise wait for a read that nobody releases.
    Api().blockReads("slow.mfp", 0);
    reader.join();
    EXPECT_EQ(result.load(), 1);
    // got is a plain string written by the reader; it may be looked at only after the join.
    EXPECT_EQ(got, "slow data");
    EXPECT_EQ(Api().blockedReaders(), 0);
}

TEST_F(PackThreadsTest, ResetWakesBlockedReaders) {
    CreateDirectoryA("loose", nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes("loose\\a.bin", "abc"));
    FileSystemPtr fs = Create("loose", FILE_SYSTEM_FOLDER);
    ASSERT_TRUE(fs);
    // With no name given, the block also holds reads of a.bin, here in a folder instead of a pack.
    Api().blockReads(nullptr, 1);
    std::vector<std::thread> readers;
    std::atomic<int> done(0);
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            FilePtr f(fs->GetFile("a.bin"));
            char buf[3];
            if (f && f->Open("rb") && f->ReadPart(buf, 3) == 3) ++done;
        });
    }
    ASSERT_TRUE(Api().waitBlocked(2, kWaitMs));
    // Nothing else lifts the block here. The woken reads must still deliver their 3 bytes, or done
    // stays below 2.
    Api().reset();
    for (auto& r : readers) r.join();
    EXPECT_EQ(done.load(), 2);
}

}  // namespace
