/*
 * Tests audio::Playlist loading from a text file that holds an entry count followed by name and
 * volume pairs, with volumes in percent scaled to 0..1. The tests pin the cursor: after load,
 * current() is the first entry and next() steps to the second, wrapping at the end. randomPick
 * jumps from the current entry. They also cover malformed files, clamping, the 127-character name
 * limit and a named pipe in place of a file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "audio/Playlist.h"

namespace {

std::string writeList(const std::string& name, const std::string& text) {
    // Each case writes its own file in the test temp directory, named after the case, so cases do
    // not share files.
    const std::string path = ::testing::TempDir() + "velmora_playlist_" + name + ".txt";
    std::ofstream(path) << text;
    return path;
}

TEST(Playlist, NextAfterLoadReturnsTheSecondEntryAndWraps) {
    audio::Playlist list;
    ASSERT_TRUE(list.load(writeList("two", "2\nMusic/a.ogg 100\nMusic/b.ogg 50\n")));
    EXPECT_EQ(list.count(), 2);
    const audio::PlaylistEntry* e = list.next();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "Music/b.ogg");
    EXPECT_FLOAT_EQ(e->volume, 0.5f);
    e = list.next();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "Music/a.ogg");
    EXPECT_FLOAT_EQ(e->volume, 1.0f);
}

TEST(Playlist, LoadReadsOnlyWhatTheFileHolds) {
    struct Case {
        const char* name;
        const char* text;
        bool loads;
        std::vector<std::string> names;
    };
    // Reading stops at the count, at the end of the text, or at a volume that is not a number. A
    // missing count or a count of 0 fails the load, and a pair whose volume is not finite is
    // dropped.
    const Case cases[] = {
        {"more_count", "5 a.ogg 100 b.ogg 60 c.ogg", true, {"a.ogg", "b.ogg"}},
        {"fewer_count", "1 a.ogg 100 b.ogg 60", true, {"a.ogg"}},
        {"zero_count", "0 a.ogg 100", false, {}},
        {"no_count", "a.ogg 100", false, {}},
        {"empty", "", false, {}},
        {"bad_volume", "2 a.ogg 100 b.ogg loud c.ogg 10", true, {"a.ogg"}},
        {"crlf", "2\r\na.ogg 100\r\nb.ogg 60\r\n", true, {"a.ogg", "b.ogg"}},
        // Volumes that are numbers but not finite ones skip their pair and the list goes on.
        {"huge_volume", "3 a.ogg 1e39 b.ogg 50 c.ogg 100", true, {"b.ogg", "c.ogg"}},
        {"inf_volume", "2 a.ogg inf b.ogg 50", true, {"b.ogg"}},
        {"nan_volume", "3 a.ogg 60 b.ogg -nan c.ogg 50", true, {"a.ogg", "c.ogg"}},
        {"glued_volume", "2 a.ogg 60b.ogg 50", true, {"a.ogg", "b.ogg"}},  // C stops at the b too
    };
    for (const Case& c : cases) {
        audio::Playlist list;
        EXPECT_EQ(list.load(writeList(c.name, c.text)), c.loads) << c.name;
        std::vector<std::string> got;
        // next() yields the second entry first, so for a list a, b, c the loop collects b, c, a.
        // The rotation then moves the last name to the front to restore file order.
        for (int i = 0; i < list.count(); ++i)
            got.push_back(list.next()->name);
        if (!got.empty())
            std::rotate(got.begin(), got.end() - 1, got.end());  // next() starts at the 2nd
        EXPECT_EQ(got, c.names) << c.name;
    }
    audio::Playlist missing;
    EXPECT_FALSE(missing.load(::testing::TempDir() + "no_such_dir/music.txt"));
    EXPECT_EQ(missing.next(), nullptr);
}

TEST(Playlist, VolumesAreClampedToFullAndSilentAndNonFiniteOnesRefused) {
    audio::Playlist list;
    // 7e8 is finite as a float, so it is clamped to full instead of refused. -50 becomes silent
    // and 100.5 becomes full.
    ASSERT_TRUE(list.load(writeList("volumes", "4 a.ogg 7e8 b.ogg -50 c.ogg 100.5 d.ogg 0")));
    std::vector<float> volumes;
    for (int i = 0; i < list.count(); ++i)
        volumes.push_back(list.next()->volume);
    EXPECT_EQ(volumes, (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));  // from b: next() starts at the 2nd

    EXPECT_FALSE(list.add("e.ogg", std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(list.add("e.ogg", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(list.count(), 4);
}

TEST(Playlist, APipeInPlaceOfTheListIsNotWaitedOn) {
    // The process id in the name keeps concurrent runs apart, since mkfifo fails on a path that
    // already exists.
    const std::string fifo = ::testing::TempDir() + "velmora_playlist_fifo_" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes to the pipe: a reader that opens it waits for good.
    audio::Playlist list;
    auto loading = std::async(std::launch::async, [&] { return list.load(fifo); });
    if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // let it end
        ADD_FAILURE() << "load waited for a writer on a named pipe";
    }
    EXPECT_FALSE(loading.get());
    ::unlink(fifo.c_str());
}

TEST(Playlist, NameLongerThan127CharactersSkipsItsEntry) {
    const std::string longName(300, 'x');
    const std::string longest(127, 'y');
    audio::Playlist list;
    // The 300-character name drops its pair, so the 127-character name becomes the first entry and
    // the current one.
    ASSERT_TRUE(list.load(writeList("long", "3 " + longName + " 100 " + longest + " 80 c.ogg 20")));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.current()->name, longest);
    EXPECT_FLOAT_EQ(list.current()->volume, 0.8f);
    EXPECT_EQ(list.next()->name, "c.ogg");

    EXPECT_FALSE(list.add(std::string(128, 'z'), 1.0f));
    EXPECT_EQ(list.count(), 2);
}

TEST(Playlist, RandomPickStepsTwiceTheRandomNumber) {
    audio::Playlist list;
    for (int i = 0; i < 5; ++i)
        list.add("t" + std::to_string(i), 1.0f);
    for (unsigned seed : {1u, 7u, 42u, 1000u}) {
        // The digit after t is the index of the current entry. Reseeding makes randomPick draw the
        // same rand() value as r, so from t0 with r 3 the pick is (0 + 6) % 5, which is t1.
        const int from = static_cast<int>(list.current()->name[1] - '0');
        std::srand(seed);
        const int r = std::rand() % 5;
        std::srand(seed);
        const audio::PlaylistEntry* e = list.randomPick();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "t" + std::to_string((from + 2 * r) % 5)) << "seed " << seed;
    }

    // With an even count only every second entry can come up.
    audio::Playlist even;
    for (int i = 0; i < 4; ++i)
        even.add("t" + std::to_string(i), 1.0f);
    std::srand(3);
    // Steps of 2 * r modulo 4 are always even, so picks never leave entries of one parity.
    for (int i = 0; i < 50; ++i) {
        const std::string name = even.randomPick()->name;
        EXPECT_TRUE(name == "t0" || name == "t2") << name;
    }
}

TEST(Playlist, EmptyListGivesNothing) {
    audio::Playlist list;
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.randomPick(), nullptr);
    list.add("a.ogg", 1.0f);
    list.add("b.ogg", 1.0f);
    // clear empties the list. Both lookups then give null again, and a later add works as on a new
    // list.
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.randomPick(), nullptr);
    list.add("c.ogg", 0.3f);
    EXPECT_EQ(list.next()->name, "c.ogg");  // a one-entry list wraps onto itself
}

}  // namespace
