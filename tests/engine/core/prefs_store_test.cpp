/*
 * Exercises PrefsStore, a map from string keys to ints that is saved as a JSON object, and Prefs,
 * the static front that passes calls to an installed store or to an in-memory fallback. The file
 * tests mostly set values or plant file contents, then open a store on the same path and compare
 * what it loaded. A LogCapture beside the store counts error lines, since bad input must be
 * reported but not fatal. The last test kills a writing child process again and again to show that
 * a save is seen whole or not at all.
 */
#include "engine/core/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "prefs_test_files.h"

namespace engine {
namespace {

using prefs_test::inodeOf;
using prefs_test::readFile;
using prefs_test::TempDir;
using prefs_test::writeFile;

// Turns stderr logging off for one scope, for tests that provoke errors. The destructor switches
// it on whatever it was before, so an inner Quiet would end the silence of an outer one.
struct Quiet {
    Quiet() { Log::setStderr(false); }
    ~Quiet() { Log::setStderr(true); }
};

TEST(PrefsStore, RoundTripsOddKeysAndExtremeValues) {
    // The key with a NUL inside needs its length spelled out (3 + 1 + 6 = 10 bytes), because a
    // std::string built from a bare literal stops at the NUL.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Total_Coin", 50},
        {"PrchasedVehicle3", 1},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"minus one", -1},
        {"zero", 0},
        {"", 7},
        {"quote\" and \\ backslash", 8},
        {"new\nline\ttab", 9},
        {std::string("nul\0inside", 10), 10},
        {"{\"looks\": \"like json\"}", 11},
        {"ünïcødé 🚗", 12},
    };
    TempDir dir;
    const auto file = dir / "prefs.json";
    LogCapture log;
    {
        PrefsStore store(file);
        for (const auto& [key, value] : cases) store.SetInt(key, value);
        ASSERT_TRUE(store.flush());
    }
    PrefsStore loaded(file);
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(loaded.HasKey(key)) << key;
        // The default 12345 is none of the stored values, so a lost key cannot pass for a loaded
        // one, as it could with the value 0.
        EXPECT_EQ(loaded.GetInt(key, 12345), value) << key;
    }
    EXPECT_EQ(loaded.entries().size(), cases.size());
    EXPECT_TRUE(log.errors().empty());

    // The file is the plain JSON object other tools and diffs expect.
    const auto json = nlohmann::json::parse(readFile(file));
    EXPECT_EQ(json.at("Total_Coin"), 50);
    EXPECT_EQ(json.at("min"), INT_MIN);
}

TEST(PrefsStore, AbsentKeysGiveTheDefaultAndAreNotCreated) {
    PrefsStore store;
    EXPECT_EQ(store.GetInt("Current_Car"), 0);
    EXPECT_EQ(store.GetInt("Quality", 3), 3);
    EXPECT_EQ(store.GetInt("Quality", -5), -5);
    EXPECT_FALSE(store.HasKey("Quality"));
    EXPECT_FALSE(store.dirty());
    // A stored zero counts as present: the reads that follow must give 0 and not the default 3.
    store.SetInt("Quality", 0);
    EXPECT_TRUE(store.HasKey("Quality"));
    EXPECT_EQ(store.GetInt("Quality", 3), 0);
    store.SetInt("Quality", 2);
    EXPECT_EQ(store.GetInt("Quality", 3), 2);
}

// Opening a store neither logs nor touches the disk when the file is absent; the missing
// directories a/b appear with the first save.
TEST(PrefsStore, MissingFileIsAFreshStoreAndTheDirectoryIsMadeOnFlush) {
    TempDir dir;
    const auto file = dir / "a/b/prefs.json";
    LogCapture log;
    PrefsStore store(file);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    store.SetInt("Total_Coin", 100);
    EXPECT_TRUE(store.flushIfDirty());
    EXPECT_EQ(PrefsStore(file).GetInt("Total_Coin"), 100);
    EXPECT_TRUE(log.lines().empty());
}

TEST(PrefsStore, InMemoryStoreKeepsValuesAndAlwaysFlushes) {
    PrefsStore a;
    PrefsStore b = PrefsStore::inMemory();
    for (PrefsStore* store : {&a, &b}) {
        EXPECT_FALSE(store->isFileBacked());
        store->SetInt("k", 4);
        EXPECT_TRUE(store->dirty());
        // With no file behind it, a flush still succeeds and clears the dirty flag, so callers
        // need no special case.
        EXPECT_TRUE(store->flush());
        EXPECT_FALSE(store->dirty());
        EXPECT_EQ(store->GetInt("k"), 4);
    }
}

TEST(PrefsStore, OnlyRealChangesAreWritten) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    PrefsStore store(file);
    store.SetInt("k", 1);
    ASSERT_TRUE(store.flushIfDirty());
    // The inode number tells whether a save took place. A save renames a new file into place, and
    // that file exists beside the old one, so its inode must differ; an unchanged number means
    // nothing was written.
    const ino_t written = inodeOf(file);

    store.SetInt("k", 1);  // same value
    EXPECT_FALSE(store.dirty());
    // Having nothing to save counts as success, so false is left to mean a failed write.
    EXPECT_TRUE(store.flushIfDirty());
    EXPECT_EQ(inodeOf(file), written);

    store.SetInt("k", 2);
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(store.flushIfDirty());
    EXPECT_NE(inodeOf(file), written);
}

TEST(PrefsStore, FileIsReplacedOnlyByRename) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    PrefsStore store(file);
    store.SetInt("Total_Coin", 1);
    ASSERT_TRUE(store.flush());
    const std::string before = readFile(file);
    // A hard link keeps the old inode: writing into the file in place would
    // show through it, a rename does not.
    std::filesystem::create_hard_link(file, dir / "old.json");

    store.SetInt("Total_Coin", 2);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readFile(dir / "old.json"), before);
    EXPECT_NE(inodeOf(file), inodeOf(dir / "old.json"));
    EXPECT_EQ(PrefsStore(file).GetInt("Total_Coin"), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.tmp"));
}

// Loading removes the leftover whether or not a real file stands beside it, and takes no value
// from it: the total reads 5, not the 9 of the fragment.
TEST(PrefsStore, StaleTemporaryFromACrashIsIgnoredAndRemoved) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    const auto tmp = dir / "prefs.json.tmp";
    LogCapture log;

    writeFile(tmp, "{\"Total_Coin\": 9");  // a save cut short before its rename
    EXPECT_TRUE(PrefsStore(file).entries().empty());
    EXPECT_FALSE(std::filesystem::exists(tmp));

    writeFile(file, "{\"Total_Coin\": 5}");
    writeFile(tmp, "{\"Total_Coin\": 9");
    EXPECT_EQ(PrefsStore(file).GetInt("Total_Coin"), 5);
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_TRUE(log.lines().empty());
}

// No flush is called here. The temporary store dies at the end of its statement, so the second
// store can read 4 only if the destructor wrote it.
TEST(PrefsStore, DestructorSavesPendingWrites) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    { PrefsStore(file).SetInt("Current_Car", 4); }
    EXPECT_EQ(PrefsStore(file).GetInt("Current_Car"), 4);
}

// JSON text is UTF-8, and nlohmann's dump throws by default on a string that is not, so such keys
// are stopped in SetInt. A refused key costs one error and leaves the store empty and not dirty.
TEST(PrefsStore, KeyThatIsNotUtf8IsRefusedWithAnError) {
    Quiet quiet;
    LogCapture log;
    PrefsStore store;
    store.SetInt(std::string("bad\xff", 4), 1);
    store.SetInt(std::string("\xc0\x80", 2), 1);      // overlong NUL
    store.SetInt(std::string("\xed\xa0\x80", 3), 1);  // surrogate
    store.SetInt(std::string("cut\xe2\x82", 5), 1);   // cut short
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(log.errors().size(), 4u);
    store.SetInt("euro \xe2\x82\xac", 1);
    EXPECT_TRUE(store.HasKey("euro \xe2\x82\xac"));
    // Still four: the well-formed three-byte euro sign is accepted without an error.
    EXPECT_EQ(log.errors().size(), 4u);
}

TEST(PrefsStore, CorruptFileGivesOneErrorDefaultsAndAKeptCopy) {
    // Two kinds of damage are mixed here: text that does not parse, including a complete object
    // with junk after it, and valid JSON whose top level is not an object.
    const std::vector<std::string> cases = {
        "",
        "not json",
        "{\"Total_Coin\": 5",
        "{\"Total_Coin\": 5}{",
        "[1, 2]",
        "42",
        "\"text\"",
        "null",
        std::string("\x00\xff\xfe{", 4),
    };
    Quiet quiet;
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        TempDir dir;
        const auto file = dir / "prefs.json";
        writeFile(file, bytes);
        LogCapture log;
        PrefsStore store(file);
        // Asserted, not just expected, because the next line indexes the first error.
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(file.string()), std::string::npos);
        EXPECT_TRUE(store.entries().empty());
        EXPECT_EQ(store.GetInt("Total_Coin"), 0);
        EXPECT_EQ(readFile(dir / "prefs.json.corrupt"), bytes);

        // The next frame-end save repairs the file.
        EXPECT_TRUE(store.flushIfDirty());
        // Forget the load error, so that the check below sees just what the second load logs.
        log.clear();
        PrefsStore reloaded(file);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(PrefsStore, BadEntryIsDroppedAndTheGoodOnesKept) {
    // Values that are not whole numbers within int. 1e3 equals 1000 but the parser reads an
    // exponent as floating point, so it is refused too. 2147483648 and -2147483649 lie one step
    // outside the range; narrowed without a check, the first would wrap to -2147483648.
    const std::vector<std::string> badValues = {
        "1.5",
        "1e3",
        "\"5\"",
        "true",
        "null",
        "[1]",
        "{}",
        "2147483648",
        "-2147483649",
        "18446744073709551616",
        "9223372036854775808",
    };
    Quiet quiet;
    for (const std::string& bad : badValues) {
        SCOPED_TRACE(bad);
        TempDir dir;
        const auto file = dir / "prefs.json";
        // The edge value is INT_MIN itself, the last number inside the range, so a bounds check
        // that is off by one would drop it and log about the wrong key.
        writeFile(file, "{\"Total_Coin\": 70, \"Broken\": " + bad + ", \"edge\": -2147483648}");
        LogCapture log;
        PrefsStore store(file);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("Broken"), std::string::npos);
        EXPECT_NE(log.errors()[0].find(file.string()), std::string::npos);
        EXPECT_FALSE(store.HasKey("Broken"));
        EXPECT_EQ(store.GetInt("Total_Coin"), 70);
        EXPECT_EQ(store.GetInt("edge"), INT_MIN);
        EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json.corrupt"));
    }
}

TEST(PrefsStore, FileTooLargeToReadIsMovedAsideNotOverwritten) {
    Quiet quiet;
    TempDir dir;
    const auto file = dir / "prefs.json";
    writeFile(file, "{\"Total_Coin\": 5}");
    // Growing the file keeps its first bytes and fills the rest with zeros, so the old JSON is
    // still at the front. The store must refuse it by size.
    std::filesystem::resize_file(file, 64 * 1024 * 1024);  // sparse, cheap
    LogCapture log;
    PrefsStore store(file);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("too large"), std::string::npos);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(std::filesystem::file_size(dir / "prefs.json.corrupt"), 64u * 1024 * 1024);
    store.SetInt("Total_Coin", 1);
    EXPECT_TRUE(store.flush());
    // Measured again after the save, which must write a new prefs.json and leave the copy that was
    // moved aside as it was.
    EXPECT_EQ(std::filesystem::file_size(dir / "prefs.json.corrupt"), 64u * 1024 * 1024);
}

TEST(PrefsStore, DirectoryInPlaceOfTheFileIsReportedNotFatal) {
    Quiet quiet;
    TempDir dir;
    const auto file = dir / "prefs.json";
    std::filesystem::create_directory(file);
    LogCapture log;
    PrefsStore store(file);
    EXPECT_EQ(log.errors().size(), 1u);
    store.SetInt("k", 1);
    // The save cannot replace a directory with a file, so it fails with an error of its own, and
    // the value stays readable in memory.
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(store.GetInt("k"), 1);
}

TEST(PrefsStore, ArbitraryFileContentNeverCrashes) {
    std::string valid;
    {
        PrefsStore source;
        for (int i = 0; i < 8; ++i) source.SetInt("key" + std::to_string(i), i * 1000 - 3500);
        nlohmann::json j(source.entries());
        valid = j.dump(2) + "\n";
    }
    std::vector<std::string> inputs;
    // Input i is the valid text cut to i bytes. These prefixes must go in first, because the check
    // at the end of the loop below takes an index under valid.size() to mean a cut-short file.
    for (std::size_t n = 0; n < valid.size(); ++n) inputs.push_back(valid.substr(0, n));
    // A fixed seed makes mt19937 give the same sequence on each run, so a failing input can be
    // found again by its index.
    std::mt19937 rng(1234);
    for (int i = 0; i < 300; ++i) {
        std::string flipped = valid;
        for (int k = 0; k < 3; ++k) flipped[rng() % flipped.size()] = static_cast<char>(rng());
        inputs.push_back(flipped);
        std::string noise(rng() % 200, '\0');
        for (char& c : noise) c = static_cast<char>(rng());
        inputs.push_back(noise);
    }
    // Nesting 200,000 deep would exhaust the stack of a parser that recurses once per level. The
    // second form is balanced, so it parses to the end and the nested value has to be dropped and
    // destroyed as well.
    inputs.push_back(std::string(200000, '['));
    inputs.push_back("{\"a\": " + std::string(200000, '[') + std::string(200000, ']') + "}");

    Quiet quiet;
    TempDir dir;
    const auto file = dir / "prefs.json";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        writeFile(file, inputs[i]);
        LogCapture log;
        PrefsStore store(file);
        // At most one, not exactly one: a changed byte can leave the file valid, for instance when
        // one digit replaces another. Several bad entries in a file still share a single error.
        ASSERT_LE(log.errors().size(), 1u) << "input " << i;
        // A cut-short file either fails whole or, cut only in its trailing
        // newline, loads every entry.
        if (i < valid.size() && log.errors().empty()) {
            EXPECT_EQ(store.entries().size(), 8u) << "input " << i;
        }
    }
}

TEST(PrefsStore, UnwritableDirectoryIsReportedOnceAndValuesStay) {
    Quiet quiet;
    TempDir dir;
    // A path under a regular file cannot be created, even by root.
    const auto blocker = dir / "data";
    writeFile(blocker, "in the way");
    const auto file = blocker / "saves/prefs.json";
    LogCapture log;
    PrefsStore store(file);
    EXPECT_TRUE(log.lines().empty());

    store.SetInt("Total_Coin", 250);
    // The inner check sits inside the outer one, so a filesystem exception escaping from flush
    // would be reported as a failure here.
    EXPECT_NO_THROW(EXPECT_FALSE(store.flush()));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find(file.string()), std::string::npos);
    // The store stays dirty after a failed save, so each of these calls returns false, yet the
    // error count keeps the 1 from the first flush. A newly set value does not bring the report
    // back either.
    for (int frame = 0; frame < 20; ++frame) EXPECT_FALSE(store.flushIfDirty());
    store.SetInt("Current_Car", 2);
    EXPECT_FALSE(store.flushIfDirty());
    EXPECT_EQ(log.errors().size(), 1u);  // not one per frame
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.GetInt("Total_Coin"), 250);
    EXPECT_EQ(store.GetInt("Current_Car"), 2);

    // Once the way is clear the pending values are saved.
    std::filesystem::remove(blocker);
    EXPECT_TRUE(store.flushIfDirty());
    EXPECT_EQ(PrefsStore(file).GetInt("Total_Coin"), 250);
    EXPECT_EQ(log.errors().size(), 1u);

    // A new failure after a success is reported again.
    std::filesystem::remove_all(blocker);
    writeFile(blocker, "in the way again");
    store.SetInt("Total_Coin", 300);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log.errors().size(), 2u);
}

TEST(Prefs, WorksWithNothingInstalled) {
    // Relies on the other tests in this process having left no store installed. If one had, the
    // calls below would go to it and not to the fallback.
    ASSERT_EQ(Prefs::installed(), nullptr);
    Prefs::SetInt("Prefs.fallback", -7);
    EXPECT_TRUE(Prefs::HasKey("Prefs.fallback"));
    EXPECT_EQ(Prefs::GetInt("Prefs.fallback"), -7);
    EXPECT_EQ(Prefs::GetInt("Prefs.absent", 42), 42);
    EXPECT_TRUE(Prefs::flushIfDirty());
    EXPECT_FALSE(Prefs::store().isFileBacked());
}

TEST(Prefs, InstalledStoreGetsTheCallsAndUninstallsItselfWhenGone) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    {
        PrefsStore store(file);
        Prefs::setStore(&store);
        EXPECT_EQ(&Prefs::store(), &store);
        Prefs::SetInt("Current_Level_number", 3);
        EXPECT_EQ(store.GetInt("Current_Level_number"), 3);
        EXPECT_TRUE(Prefs::flushIfDirty());
        EXPECT_FALSE(store.dirty());
    }
    // The store's destructor has taken itself out of Prefs; otherwise the front would keep a
    // pointer to a dead object.
    EXPECT_EQ(Prefs::installed(), nullptr);
    // The call now reaches the fallback, which was not given this key: the value went to the
    // installed store alone, and from there to the file read below.
    EXPECT_FALSE(Prefs::HasKey("Current_Level_number"));
    EXPECT_EQ(PrefsStore(file).GetInt("Current_Level_number"), 3);

    PrefsStore other;
    Prefs::setStore(&other);
    // Passing null uninstalls a store that is still alive.
    Prefs::setStore(nullptr);
    EXPECT_EQ(Prefs::installed(), nullptr);
}

// Keys the child writes together: after any kill they must all hold one
// iteration, because the file only ever changes by a whole-store rename.
constexpr int kDurabilityKeys = 6;

std::string durabilityKey(int k) {
    return "key" + std::to_string(k);
}

// Tells the parent through `ready` once loaded, so the kill lands in the
// write loop rather than in process start-up.
[[noreturn]] void writeForever(const std::filesystem::path& file, int ready) {
    Log::setStderr(false);
    PrefsStore store(file);
    const char byte = 1;
    // Leaves with _exit, here and below, because a forked child must not run the exit handlers or
    // flush the stdio buffers it inherited from the test process. The codes 4 and 3 tell a failed
    // signal from a failed save.
    if (::write(ready, &byte, 1) != 1) ::_exit(4);
    // Goes on from the saved number, so the count rises across rounds and the parent can demand
    // that it does not fall.
    int iteration = store.GetInt("iteration");
    for (;;) {
        ++iteration;
        // All seven values change before the one flush. If 41 is on disk and the kill comes while
        // 42 is being saved, the parent must find seven times 41 or seven times 42, not a mix.
        for (int k = 0; k < kDurabilityKeys; ++k) store.SetInt(durabilityKey(k), iteration);
        store.SetInt("iteration", iteration);
        if (!store.flush()) ::_exit(3);
    }
}

// Each round forks a writer, waits until it has loaded, lets it run for a random time, kills it
// with SIGKILL, which it cannot catch, and then loads the file as the next start would.
TEST(PrefsStore, SurvivesBeingKilledMidWrite) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<long> delayNs(0, 3'000'000);
    int last = 0;
    int advanced = 0;
    // At least 200 kills (scripts/soak asks for 1,000 through
    // VANDREL_PREFS_KILLS), and enough of them after a save that the check
    // means something even on a busy machine where saves are slow.
    const char* asked = std::getenv("VANDREL_PREFS_KILLS");
    // atoi gives 0 for text that is not a number, which max raises to one round.
    const int kills = asked ? std::max(1, std::atoi(asked)) : 200;
    int round = 0;
    // Past the asked-for rounds the loop goes on while fewer than 100 have found a newer save.
    // With 200 kills it ends at round 3200 at the latest.
    for (; round < kills || (advanced < 100 && round < 3000 + kills); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            // Does not return, so the child cannot fall through into the parent's half of the
            // loop.
            writeForever(file, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char byte = 0;
        // The parent has closed its own write end first. If the child dies early the read then
        // sees end of file and gives 0, where an open write end would leave it waiting.
        const bool started = ::read(pipeFds[0], &byte, 1) == 1;
        ::close(pipeFds[0]);
        // Where saves are slow (an emulated CPU), kills that come too soon
        // find nothing new: past the asked-for rounds the delays grow.
        const long stretch = 1 + std::max(0, round - kills) / 200;
        std::this_thread::sleep_for(std::chrono::nanoseconds(delayNs(rng) * stretch));
        // Succeeds even if the child has already exited, since it stays a zombie until waitpid.
        // Such an early end is caught by the status check below.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // The child must be gone before the file is opened, or two processes would work on the
        // same path at once.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "child died before loading, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child ended by itself, status " << status;

        LogCapture log;
        PrefsStore store(file);
        ASSERT_TRUE(log.errors().empty()) << log.errors()[0];
        const int now = store.GetInt("iteration");
        ASSERT_GE(now, last) << "went backwards";
        for (int k = 0; k < kDurabilityKeys; ++k) {
            // Until the first save has landed `now` is 0 and the keys must be absent; afterwards
            // each must be there.
            ASSERT_EQ(store.HasKey(durabilityKey(k)), now > 0) << k;
            ASSERT_EQ(store.GetInt(durabilityKey(k)), now) << k;
        }
        // A clean load leaves nothing to save, so the destructor of this checking store has no
        // change to write between two rounds.
        ASSERT_FALSE(store.dirty());
        if (now > last) ++advanced;
        last = now;
    }
    // Rounds killed before a new save prove little, so enough of them must have moved the number
    // on.
    EXPECT_GE(advanced, 100) << "too few saves between kills in " << round << " rounds";
    std::printf("prefs kill test: %d kills, %d with a newer save, none lost or broken\n", round,
                advanced);
}

}  // namespace
}  // namespace engine
