// The decoders' scan must read every text exactly as the C library's
// sscanf does with the same format: the same count, the same stored
// values bit for bit, the same slots left alone.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../../fuzz/scan_compare.h"

namespace {

std::vector<std::string> capture_lines()
{
    const std::string dir = ROVAN_TESTDATA_DIR "/nmea-real";
    std::vector<std::string> lines;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".log") != 0) continue;
            std::ifstream in(dir + "/" + name, std::ios::binary);
            for (std::string line; std::getline(in, line);)
                if (!line.empty() && line[0] != '#') lines.push_back(line);
        }
        closedir(d);
    }
    return lines;
}

// The places a decoder starts a scan: the line, after its tag, at and
// after each comma, and the line with its checksum cut off.
std::vector<std::string> scan_texts(const std::string& line)
{
    std::vector<std::string> texts = {line};
    std::string body = line;
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.pop_back();
    texts.push_back(body);
    if (body.size() >= 3 && body[body.size() - 3] == '*') {
        texts.push_back(body.substr(body.size() - 2));
        body.resize(body.size() - 3);
        texts.push_back(body);
    }
    if (body.size() > 6) texts.push_back(body.substr(6));
    for (size_t at = body.find(','); at != std::string::npos; at = body.find(',', at + 1)) {
        texts.push_back(body.substr(at));
        texts.push_back(body.substr(at + 1));
    }
    return texts;
}

void expect_same(const std::string& text, const char* format)
{
    const std::string difference = scan_difference(text.c_str(), format);
    EXPECT_EQ(difference, "") << "text \"" << text << "\", format \"" << format << "\"";
}

TEST(FieldScan, ReadsTheCapturesAsTheLibraryDoes)
{
    const std::vector<std::string> lines = capture_lines();
    ASSERT_GT(lines.size(), 1000u);
    for (const std::string& line : lines)
        for (const std::string& text : scan_texts(line))
            for (const char* format : DecoderScanFormats) expect_same(text, format);
}

// The corners of the rules: what a number's longest prefix is, where a
// refusal stops, the end of the text before and after a first value.
TEST(FieldScan, ReadsTheCornersAsTheLibraryDoes)
{
    const char* const texts[] = {
        "",         " ",          ",",         ",,",          "1e",        "1e,",         "1e+",      "1E-3,",
        "-",        "+",          "-.",        ".",           ".5",        "5.",          "1.2.3",    "--1",
        "+-1",      " \t 12",     "0x",        "0x1p3",       "0X1P-2,",   "0xg",         "0x.",      "-0x1.8p1",
        "inf",      "-Inf,",      "infinity",  "infinit",     "infx",      "nan",         "NaN(1)",   "na",
        "1e40",     "-1e40",      "1e-50",     "1e-40",       "3.4028235e38", "99999999999999999999", "-99999999999999999999",
        "4294967296", "-2147483649", "2147483648", "9223372036854775808", "-9223372036854775809", "18446744073709551616",
        "00012",    "-0",         "+0.0",      "0.000000000000000000000000000000000000000000001",
        "123456789012345678901234567890.5",    "4807.038123456789",       "A",         "a,",       "T,M",
        ",A,3,,,",  ",1.5,T,,M,2,N,3,K",      "ff",        "F",           "g",         "1a",          "15714+3739438",
        "RPV15714+3739438-1220384601512012<", ">RPV 15714 +3739438 -12203846 015 120 1 2<",
        ">RLN15714000+373943800-12203846000001250012300001200105<",
    };
    for (const char* text : texts)
        for (const char* format : DecoderScanFormats) expect_same(text, format);
}

// Positions with many decimals, as modern receivers send them, and numbers
// a hair either side of a point halfway between two floats, where a
// quotient rounded twice could land on the wrong float.
TEST(FieldScan, ReadsLongDecimalsAsTheLibraryDoes)
{
    std::mt19937_64 random(7);
    for (int round = 0; round < 20000; ++round) {
        const int digits = 1 + static_cast<int>(random() % 16);
        const int decimals = static_cast<int>(random() % 23);
        uint64_t mantissa = random() % 10000000000000000ull;
        for (int d = digits; d < 16; ++d) mantissa /= 10;
        std::string number = std::to_string(mantissa);
        if (static_cast<int>(number.size()) <= decimals) number.insert(0, decimals + 1 - number.size(), '0');
        number.insert(number.size() - decimals, ".");
        expect_same(number, "%f%n");

        // The decimals nearest the midpoint of a float and the next, and
        // their neighbours: within a double's step of it for the smaller
        // numbers.
        const float below = static_cast<float>(random() % 100000000) / 100000.0f;
        const double midpoint = (static_cast<double>(below) + std::nextafter(below, 1e9f)) / 2;
        const int places = 10 + static_cast<int>(random() % 13);
        const double scaled = std::round(midpoint * std::pow(10.0, places));
        if (scaled >= 9007199254740992.0) continue;
        for (int step = -1; step <= 1; ++step) {
            std::string near = std::to_string(static_cast<uint64_t>(scaled) + step);
            if (static_cast<int>(near.size()) <= places) near.insert(0, places + 1 - near.size(), '0');
            near.insert(near.size() - places, ".");
            expect_same(near, "%f%n");
        }
        if (HasFailure()) return;
    }
}

// Capture lines with characters changed, dropped or doubled, for the
// refusals real sentences seldom show.
TEST(FieldScan, ReadsMutatedSentencesAsTheLibraryDoes)
{
    const std::vector<std::string> lines = capture_lines();
    ASSERT_FALSE(lines.empty());
    const std::string alphabet = ",.-+0123456789eExXpPnNaAiIfFtTyYMKN \t*<>";
    std::mt19937 random(12);
    for (int round = 0; round < 6000; ++round) {
        std::string text = lines[random() % lines.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.erase(at, 1); break;
            default: text.insert(at, 1, text[at]); break;
            }
        }
        const size_t from = text.empty() ? 0 : random() % text.size();
        const std::string tail = text.substr(from);
        for (const char* format : DecoderScanFormats) {
            expect_same(text, format);
            expect_same(tail, format);
        }
        if (HasFailure()) return;
    }
}

}  // namespace
