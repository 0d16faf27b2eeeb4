// The small host services through real sends: the hash of the hash tables, flag words, a
// project's base URL, the platform and date getters and the connection speed.

#include <toolbox/atom_containers.h>
#include <toolbox/date_time.h>
#include <toolbox/quicktime_preferences.h>

#include <cstdlib>
#include <fstream>

#include "harness.h"
#include "scratch_folder.h"

namespace {

using harness::HarnessTest;
using harness::ScratchFolder;
using qel::Value;

class HostServices : public HarnessTest {
  protected:
    // HASH(key, size) of a new cHashTable; answers the bucket, or -1 after a raise
    // (whose code lands in raised).
    int32_t hash(const std::string& key, int32_t size, int32_t* raised = nullptr) {
        int32_t bucket = -1;
        int32_t code = run([&] {
            roots[1] = string(key);
            roots[0] = qel::fqCreate(machine, Q_CHASHTABLE);
            bucket = qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_HASH, roots[0],
                                                   {roots[1], qel::makeInteger(size)}));
        });
        if (raised) *raised = code;
        EXPECT_TRUE(raised || code == 0) << key;
        return bucket;
    }
    // The answer of GETVALUE of the named object in slot id.
    Value getValue(uint16_t id) {
        Value answer{};
        EXPECT_EQ(run([&] { answer = qel::fqSend(machine, Q_GETVALUE, qel::fqFetch(machine, id)); }), 0);
        return answer;
    }
    int32_t integerValue(uint16_t id) {
        Value answer = getValue(id);
        EXPECT_EQ(answer.tag, qel::kTagInteger);
        return qel::integerOf(answer);
    }
};

TEST_F(HostServices, HashCountsEverySignedByteWithCapitalsLowered) {
    struct Case {
        std::string key;
        int32_t size;
        int32_t bucket;
    };
    const Case cases[] = {
        {"ab", 10, 3}, // h = 2 * 97 + 98 = 292
        {"AB", 10, 3},
        {"aB", 10, 3},
        {"", 10, 1},
        {"ab", 1, 1},
        // Bytes 0xC3 0xA9 as signed: h = 2 * -61 - 87 = -209 = 0xFFFFFF2F, masked
        // 0x7FFFFF2F = 2147483439; as unsigned bytes it would be 559.
        {"\xC3\xA9", 1000, 440},
        // "[" and "`" are no letters: nothing is lowered.
        {"[", 1000, 92},
        {"`", 1000, 97},
    };
    for (const Case& row : cases)
        EXPECT_EQ(hash(row.key, row.size), row.bucket) << row.key << " / " << row.size;
    // Bytes 0x80 and above only still give a bucket from 1 to size.
    for (int32_t size : {1, 7, 0x7FFFFFFF}) {
        int32_t bucket = hash(std::string(40, '\xFF'), size);
        EXPECT_GE(bucket, 1);
        EXPECT_LE(bucket, size);
    }
    // Every byte counts, beyond 1024 too.
    const std::string longKey(1500, 'q');
    EXPECT_NE(hash(longKey + "b", 1000), hash(longKey + "c", 1000));
}

TEST_F(HostServices, HashRefusesSizesBelowOneAndKeysThatAreNoStrings) {
    for (int32_t size : {0, -1, INT32_MIN}) {
        int32_t raised = 0;
        hash("ab", size, &raised);
        EXPECT_EQ(raised, qel::kRuntimeFailure) << size;
    }
    EXPECT_EQ(run([&] {
                  roots[0] = qel::fqCreate(machine, Q_CHASHTABLE);
                  qel::fqSend(machine, Q_HASH, roots[0], {qel::makeInteger(5), qel::makeInteger(10)});
              }),
              qel::kRuntimeFailure);
}

TEST_F(HostServices, FlagsSetClearAndTestBits) {
    struct Case {
        int32_t flags;
        int32_t mask;
        bool on;
        bool before; // GETFLAG(mask) before SETFLAG
        int32_t after;
    };
    const Case cases[] = {
        {0x0F, 0, true, false, 0x0F},
        {0x0F, 0, false, false, 0x0F},
        {-1, 0, true, false, -1},
        {0x0F, 0x30, true, false, 0x3F},
        {0x0F, 0x06, false, true, 0x09},
        {0, INT32_MIN, true, false, INT32_MIN},
        {-1, INT32_MIN, false, true, INT32_MAX},
    };
    for (const Case& row : cases) {
        bool before = false;
        int32_t after = 0;
        EXPECT_EQ(run([&] {
                      roots[0] = qel::fqCreate(machine, Q_CFLAGGABLE);
                      qel::fqPutField(machine, roots[0], Q_FLAGS, qel::makeInteger(row.flags));
                      before = qel::fqSendFor(machine, qel::kTagBoolean, Q_GETFLAG, roots[0],
                                              {qel::makeInteger(row.mask)})
                                   .payload != 0;
                      qel::fqSend(machine, Q_SETFLAG, roots[0],
                                  {qel::makeInteger(row.mask), qel::makeBoolean(row.on)});
                      after = qel::integerOf(qel::fqGetField(machine, roots[0], Q_FLAGS));
                  }),
                  0);
        EXPECT_EQ(before, row.before) << row.flags << " " << row.mask;
        EXPECT_EQ(after, row.after) << row.flags << " " << row.mask;
    }
    // FLAGS that is no INTEGER, and a flag that is no BOOLEAN, are refused.
    EXPECT_EQ(run([&] {
                  qel::fqSend(machine, Q_GETFLAG, qel::fqCreate(machine, Q_CFLAGGABLE),
                              {qel::makeInteger(1)});
              }),
              qel::kRuntimeFailure);
    EXPECT_EQ(run([&] {
                  roots[0] = qel::fqCreate(machine, Q_CFLAGGABLE);
                  qel::fqPutField(machine, roots[0], Q_FLAGS, qel::makeInteger(0));
                  qel::fqSend(machine, Q_SETFLAG, roots[0], {qel::makeInteger(1), qel::makeInteger(1)});
              }),
              qel::kRuntimeFailure);
}

TEST_F(HostServices, BaseURLEndsAtTheLastSlash) {
    struct Case {
        std::string url;
        int32_t raised;
        std::string base; // BASEURL afterwards (it starts as "kept/")
    };
    const Case cases[] = {
        {"file:///Shows/My%20Show/show.qp", 0, "file:///Shows/My%20Show/"},
        {"http://example.com/a/b/", 0, "http://example.com/a/b/"},
        {"/", 0, "/"},
        {"show.qp", qel::kReportedErrors, "kept/"},
        {"", qel::kReportedErrors, "kept/"},
        {std::string(1022, 'a') + "/", 0, std::string(1022, 'a') + "/"},
        {std::string(1023, 'a') + "/", qel::kRuntimeFailure, "kept/"},
    };
    for (const Case& row : cases) {
        std::string base;
        EXPECT_EQ(run([&] {
                      roots[0] = qel::fqCreate(machine, Q_CPROJECT);
                      qel::fqPutField(machine, roots[0], Q_BASEURL, string("kept/"));
                      roots[1] = string(row.url);
                      qel::fqSend(machine, Q_SETBASEURL, roots[0], {roots[1]});
                  }),
                  row.raised)
            << row.url.substr(0, 40);
        EXPECT_EQ(run([&] { base = textOf(qel::fqGetField(machine, roots[0], Q_BASEURL)); }), 0);
        EXPECT_EQ(base, row.base) << row.url.substr(0, 40);
    }
}

TEST_F(HostServices, PlatformGettersAnswerAsMacOSX) {
    struct Case {
        uint16_t getter;
        bool value;
    };
    const Case cases[] = {{Q_OMACINTOSHENVIRONMENTGETTER, true},
                          {Q_OMACINTOSHCLASSICENVIRONMENTGETTER, false},
                          {Q_OMACINTOSHOSXENVIRONMENTGETTER, true},
                          {Q_OWINDOWSENVIRONMENTGETTER, false}};
    for (const Case& row : cases)
        EXPECT_EQ(getValue(row.getter), qel::makeBoolean(row.value)) << row.getter;
    EXPECT_EQ(textOf(getValue(Q_ORETURNENVIRONMENTGETTER)), "\r");
}

// The date getters read the wall clock afresh, in the local time of TZ.
TEST_F(HostServices, DateGettersFollowTheWallClockAndTheTimeZone) {
    const char* savedZone = std::getenv("TZ");
    const std::string saved = savedZone ? savedZone : "";
    ManualWallClock wall(1709251198); // 2024-02-29 23:59:58 UTC, a Thursday
    SetWallClockSource(&wall);
    struct Case {
        const char* zone;
        int64_t advance; // seconds, before reading
        int32_t year, month, day, dayOfWeek, hour, minute, second;
    };
    const Case cases[] = {
        {"UTC0", 0, 2024, 2, 29, 5, 23, 59, 58},
        {"EST5", 0, 2024, 2, 29, 5, 18, 59, 58},
        {"JST-9", 0, 2024, 3, 1, 6, 8, 59, 58},
        // Two seconds later it is March in UTC: each getter reads the clock again.
        {"UTC0", 2, 2024, 3, 1, 6, 0, 0, 0},
        {"UTC0", 365 * 86400 - 1, 2025, 2, 28, 6, 23, 59, 59},
    };
    for (const Case& row : cases) {
        setenv("TZ", row.zone, 1);
        wall.Advance(row.advance);
        EXPECT_EQ(integerValue(Q_OYEARENVIRONMENTGETTER), row.year) << row.zone;
        EXPECT_EQ(integerValue(Q_OMONTHENVIRONMENTGETTER), row.month) << row.zone;
        EXPECT_EQ(integerValue(Q_ODAYENVIRONMENTGETTER), row.day) << row.zone;
        EXPECT_EQ(integerValue(Q_ODAYOFWEEKENVIRONMENTGETTER), row.dayOfWeek) << row.zone;
        EXPECT_EQ(integerValue(Q_OHOURENVIRONMENTGETTER), row.hour) << row.zone;
        EXPECT_EQ(integerValue(Q_OMINUTEENVIRONMENTGETTER), row.minute) << row.zone;
        EXPECT_EQ(integerValue(Q_OSECONDENVIRONMENTGETTER), row.second) << row.zone;
    }
    SetWallClockSource(nullptr);
    if (savedZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
}

// The connection speed: 0 when the preference cannot be read, the 'cspd' atom's value
// when it holds exactly 4 bytes, 2800 otherwise.
TEST_F(HostServices, ConnectionSpeedReadsQuickTimesPreference) {
    ScratchFolder folder;
    const char* savedHome = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", folder.pathOf("").c_str(), 1);

    EXPECT_EQ(integerValue(Q_OCONNECTIONSPEEDENVIRONMENTGETTER), 0) << "no preference stored";

    // Stores a container whose top level holds the given atoms ('cspd' first).
    struct Atom {
        QTAtomType type;
        QTAtomID id;
        std::string data;
    };
    auto store = [&](const std::vector<Atom>& atoms) {
        QTAtomContainer container = nullptr;
        ASSERT_EQ(QTNewAtomContainer(&container), noErr);
        for (const Atom& atom : atoms)
            ASSERT_EQ(QTInsertChild(container, kParentAtomIsContainer, atom.type, atom.id, 0,
                                    static_cast<SInt32>(atom.data.size()), atom.data.data(), nullptr),
                      noErr);
        ASSERT_EQ(SetQuickTimePreference(kConnectionSpeedPrefsType, container), noErr);
        QTDisposeAtomContainer(container);
    };
    const QTAtomType cspd = kConnectionSpeedPrefsType;
    struct Case {
        std::vector<Atom> atoms;
        int32_t speed;
    };
    const Case cases[] = {
        {{{cspd, 1, std::string("\x00\x01\x00\x00", 4)}}, 65536}, // big-endian
        {{{cspd, 7, std::string("\x00\x00\x07\xD0", 4)}}, 2000},  // index 1, whatever its ID
        {{{cspd, 1, std::string("\x12\x34", 2)}}, 2800},
        {{{cspd, 1, std::string("\x00\x00\x01\x00\x00", 5)}}, 2800},
        {{{MakeFourCharCode("othr"), 1, std::string("\x00\x00\x00\x05", 4)}}, 2800},
        {{}, 2800},
    };
    for (const Case& row : cases) {
        store(row.atoms);
        EXPECT_EQ(integerValue(Q_OCONNECTIONSPEEDENVIRONMENTGETTER), row.speed) << row.atoms.size();
    }
    // A file that is no container cannot be read: 0.
    std::ofstream(toolbox::quicktime::PreferenceFilePath(cspd), std::ios::binary | std::ios::trunc)
        << "not atoms";
    EXPECT_EQ(integerValue(Q_OCONNECTIONSPEEDENVIRONMENTGETTER), 0);

    if (savedHome)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
