/*
 * Tests the simulator's command line parsing by handing argument lists to dvrsim::ParseArguments
 * and checking its result, the options, the help flag and the error text. A shared helper turns a
 * list of strings into argc and argv form. One test runs a table of single options, many at their
 * limits, then one long command line that sets many options at once; the other covers the help
 * flag and the usage text. Each parse starts from a fresh SimOptions, so nothing carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/dvrsim/dvr_sim_server.h"

namespace {

using dvrsim::SimOptions;

// args is a copy, so its strings are writable and outlive the parse, which the bare pointers in
// argv rely on. argv gets no closing null pointer; its length travels in argc alone.
bool Parse(std::vector<std::string> args, SimOptions* o, bool* help, std::string* error) {
    // The program name goes in before the pointers are collected: inserting at the front moves the
    // strings, and pointers taken earlier could dangle.
    args.insert(args.begin(), "dvrsim");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return dvrsim::ParseArguments(int(argv.size()), argv.data(), o, help, error);
}

TEST(DvrSimOptions, ValuesAreReadAndBadOnesRefused) {
    // Many refused values sit one step past a limit, such as port 65536, 121 fps or a bit rate of
    // 999. 17x16 has an odd width and 16x4098 an even height above 4096; H264Encoder::Open refuses
    // both as well.
    struct Case {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"--port", "0"}, true},
        {{"--port", "65535"}, true},
        {{"--port", "65536"}, false},
        {{"--port", "-1"}, false},
        {{"--port"}, false},
        {{"--port", "12x"}, false},
        {{"--channels", "0"}, false},
        {{"--channels", "256"}, false},
        {{"--version", "5"}, false},
        {{"--version", "3.x"}, false},
        {{"--size", "17x16"}, false},
        {{"--size", "16x4098"}, false},
        {{"--size", "352*288"}, false},
        {{"--fps", "0"}, false},
        {{"--fps", "121"}, false},
        {{"--bitrate", "999"}, false},
        {{"--gop", "0"}, false},
        {{"--user", std::string(33, 'u')}, false},
        {{"--password", std::string(17, 'p')}, false},
        {{"--max-connections", "65"}, false},
        {{"--close-after", "-1"}, false},
        {{"--bogus"}, false},
    };
    for (const Case& c : cases) {
        SimOptions o;
        bool help = false;
        std::string error;
        EXPECT_EQ(Parse(c.args, &o, &help, &error), c.ok) << c.args[0] << " " << error;
        // The error text must be filled exactly when parsing fails, so a success that leaves a
        // message behind fails here too.
        EXPECT_EQ(error.empty(), c.ok) << c.args[0];
    }

    // The numbers below all differ from one another, so a value stored in another option's field
    // is noticed.
    SimOptions o;
    bool help = false;
    std::string error;
    // ASSERT rather than EXPECT: after a failed parse the field checks below would only add noise.
    ASSERT_TRUE(Parse({"--port",
                       "4321",
                       "--user",
                       "u",
                       "--password",
                       "p",
                       "--channels",
                       "16",
                       "--version",
                       "3.7",
                       "--size",
                       "704x576",
                       "--fps",
                       "12",
                       "--bitrate",
                       "1500000",
                       "--gop",
                       "50",
                       "--log",
                       "/tmp/x.log",
                       "--close-after",
                       "9",
                       "--stall-after",
                       "4",
                       "--refuse-login",
                       "--silent-login",
                       "--no-key-frames",
                       "--split-writes",
                       "--insert-skipped",
                       "--oversize-message",
                       "--truncated-record",
                       "--b-frames",
                       "--max-connections",
                       "2"},
                      &o, &help, &error))
        << error;
    EXPECT_FALSE(help);
    EXPECT_EQ(o.port, 4321);
    EXPECT_EQ(o.user, "u");
    EXPECT_EQ(o.password, "p");
    EXPECT_EQ(o.channels, 16);
    // The one argument 3.7 is split at the dot into two integers.
    EXPECT_EQ(o.versionMajor, 3);
    EXPECT_EQ(o.versionMinor, 7);
    EXPECT_EQ(o.width, 704);
    EXPECT_EQ(o.height, 576);
    EXPECT_EQ(o.fps, 12);
    EXPECT_EQ(o.bitrate, 1500000);
    EXPECT_EQ(o.gop, 50);
    EXPECT_EQ(o.logFile, "/tmp/x.log");
    EXPECT_EQ(o.closeAfterFrames, 9);
    EXPECT_EQ(o.stallAfterFrames, 4);
    EXPECT_EQ(o.maxConnections, 2);
    EXPECT_TRUE(o.refuseLogin && o.silentLogin && o.noKeyFrames && o.splitWrites &&
                o.insertSkipped && o.oversizeMessage && o.truncatedRecord && o.bFrames);
}

TEST(DvrSimOptions, HelpListsEveryOption) {
    SimOptions o;
    bool help = false;
    std::string error;
    // Asking for help counts as a successful parse; the caller learns of it through the flag
    // alone.
    ASSERT_TRUE(Parse({"--port", "1", "--help"}, &o, &help, &error));
    EXPECT_TRUE(help);
    const std::string usage = dvrsim::UsageText();
    // This list is kept by hand: a new option is checked against the usage text only once it is
    // added here.
    for (const char* opt : {"--port",
                            "--user",
                            "--password",
                            "--channels",
                            "--version",
                            "--size",
                            "--fps",
                            "--bitrate",
                            "--gop",
                            "--b-frames",
                            "--log",
                            "--max-connections",
                            "--refuse-login",
                            "--silent-login",
                            "--close-after",
                            "--stall-after",
                            "--no-key-frames",
                            "--split-writes",
                            "--insert-skipped",
                            "--oversize-message",
                            "--truncated-record",
                            "--help"})
        EXPECT_NE(usage.find(opt), std::string::npos) << opt;
}

}  // namespace
