#include "iPhone/CommandLine.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
bool parse(std::vector<const char*> args, TessimOptions& options, std::string* error = nullptr)
{
    args.insert(args.begin(), "tessim");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}
} // namespace

TEST(TessimCommandLine, AcceptedOptions)
{
    TessimOptions o;
    ASSERT_TRUE(parse({"--headless", "--frames", "3", "--capture", "out.png", "--scale=2", "--documents",
                       "/d", "--bundle=/b"},
                      o));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.capture, "out.png");
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.documentsDir, "/d");
    EXPECT_EQ(o.bundleDir, "/b");

    TessimOptions h;
    ASSERT_TRUE(parse({"--headless"}, h));
    EXPECT_EQ(h.frames, 1); // headless never runs forever by default
    TessimOptions w;
    ASSERT_TRUE(parse({}, w));
    EXPECT_EQ(w.frames, 0);
    EXPECT_FALSE(w.headless);
    TessimOptions help;
    ASSERT_TRUE(parse({"--help"}, help));
    EXPECT_TRUE(help.help);
    EXPECT_NE(std::string(commandLineHelp()).find("--capture FILE.png"), std::string::npos);
}

TEST(TessimCommandLine, RejectedOptions)
{
    std::vector<std::vector<const char*>> bad = {
        {"--frames"},       {"--frames", "0"},
        {"--frames", "3x"}, {"--scale", "9"},
        {"--scale", "-1"},  {"--capture"},
        {"--capture="},     {"--what"},
        {"--headless=yes"}, {"--frames", "99999999999999999999"},
    };
    for (const auto& args : bad)
    {
        TessimOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}
