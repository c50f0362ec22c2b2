// The GSV and GSA headers and the GSA DOPs are read one number at a time;
// what they take must be what the formatted scan takes from the same text.
#include <gtest/gtest.h>

#include <cstring>

#include "receiver/field_scan.h"
#include "receiver/sky_sentences.h"

namespace {

const char* const ODD_FIELDS[] = {"3", " 3", "\t+3", "-1", "007", "99999999999", "", "x", "3x", " ", "+", "0x1F"};

TEST(SkySentences, GsvHeaderReadsAsTheScan)
{
    for (const char* a : ODD_FIELDS)
        for (const char* b : {"1", " 2", "", "-", "4.5"})
            for (const char* c : {"10", "", " 9", "12,"}) {
                char sentence[96];
                snprintf(sentence, sizeof sentence, "$GPGSV,%s,%s,%s", a, b, c);
                SCOPED_TRACE(sentence);
                int total = 0, number = 0, inView = 0, used = 0;
                const bool scanned =
                    field_scan(sentence + 6, ",%d,%d,%d%n", &total, &number, &inView, &used) == 3;
                GsvFrame frame;
                ASSERT_EQ(gsv_parse(sentence, &frame), scanned);
                if (!scanned) continue;
                EXPECT_EQ(frame.total, total);
                EXPECT_EQ(frame.number, number);
                EXPECT_EQ(frame.inView, inView);
            }
    // Cut anywhere before its last number, the header is refused.
    const char whole[] = "$GPGSV,3,1,10";
    for (size_t cut = 6; cut <= strlen("$GPGSV,3,1,"); ++cut) {
        const std::string sentence(whole, cut);
        GsvFrame frame;
        EXPECT_FALSE(gsv_parse(sentence.c_str(), &frame)) << sentence;
    }
}

// The header count after its last comma, none when that comma is missing
// (the used list is then read from the header on), and the DOPs, any of
// them possibly empty.
TEST(SkySentences, GsaHeaderAndDopsReadAsTheScan)
{
    const char* const heads[] = {",A,3,", ",A,3 ,", ",A, 3,", ",A,+3,", ",M,2", ",A,3", ",A,", ",,3,", ",A,x,", ""};
    const char* const tails[] = {"04,05,,,,,,,,,,,2.5,1.3,2.1", "04,,,,,,,,,,,,2.5, 1.3,2.1,3",
                                 ",,,,,,,,,,,,1e0,1.3,.5", "04,05,,,,,,,,,,,2.5,1.3", "04,,,,,,,,,,,,2.5,1.3,2.1,+2",
                                 "04,,,,,,,,,,,,2.5,1.3,2.1,2x"};
    for (const char* head : heads)
        for (const char* tail : tails) {
            char sentence[128];
            snprintf(sentence, sizeof sentence, "$GNGSA%s%s", head, tail);
            SCOPED_TRACE(sentence);
            char mode = 0;
            int dimension = 0, used = 0;
            const int header = field_scan(sentence + 6, ",%c,%d,%n", &mode, &dimension, &used);
            GsaFrame frame;
            const bool parsed = gsa_parse(sentence, &frame);
            if (header != 2 || (mode != 'A' && mode != 'M') || dimension < 1 || dimension > 3) {
                EXPECT_FALSE(parsed);
                continue;
            }
            // The used list runs over the fields from `used` on; the DOPs follow it.
            size_t pos = 6 + static_cast<size_t>(used);
            for (int field = 0; field < 12 && sentence[pos] != '\0'; field++) {
                if (sentence[pos] != ',') pos += strcspn(sentence + pos, ",");
                if (sentence[pos] == ',') pos++;
            }
            // Each DOP as "%f" reads it, or unknown when its field is
            // empty or missing; PDOP and HDOP end at their comma.
            float dop[3] = {};
            const char* at = sentence + pos;
            bool dops = true;
            for (int k = 0; k < 3 && dops; ++k) {
                if (k > 0 && *at == ',') ++at;
                else if (k > 0 && *at != '\0') dops = false;
                int used = 0;
                if (!dops || *at == ',' || *at == '\0') dop[k] = DOP_UNKNOWN;
                else if (field_scan(at, "%f%n", &dop[k], &used) == 1) at += used;
                else dops = false;
            }
            const float pdop = dop[0], hdop = dop[1], vdop = dop[2];
            const int length = static_cast<int>(at - (sentence + pos));
            if (!dops) {
                EXPECT_FALSE(parsed);
                continue;
            }
            ASSERT_TRUE(parsed);
            EXPECT_EQ(frame.mode, mode);
            EXPECT_EQ(frame.fixDimension, dimension);
            EXPECT_EQ(frame.pdop, pdop);
            EXPECT_EQ(frame.hdop, hdop);
            EXPECT_EQ(frame.vdop, vdop);
            const char* after = sentence + pos + length;
            int id = 0, idLength = 0;
            const bool hasId = after[0] == ',' && field_scan(after + 1, "%d%n", &id, &idLength) == 1 &&
                               after[1 + idLength] == '\0';
            EXPECT_EQ(frame.systemId, hasId ? id : 0);
        }
}

}  // namespace
