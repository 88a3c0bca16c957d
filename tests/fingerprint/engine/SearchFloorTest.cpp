// The one-to-many search skips work below a floor; these tests hold it to the scores that full work gives, on real
// prints when the folder is there (their scores spread over every stage's cut-offs) and on synthetic ones always.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "fingerprint/engine/Compare.h"
#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/Matcher.h"

namespace gp::engine {
namespace {

// Single-view templates: real prints of two sensors (ten fingers, four impressions each) when the folder is
// there, else synthetic impressions of a few fingers.
std::vector<MatchTemplate> prints()
{
    std::vector<MatchTemplate> out;
    if (const auto root = test::fingerprintFolder()) {
        for (const char* set : {"fvc2000/DB3_B", "fvc2004/DB1_B"})
            for (int finger = 101; finger <= 110; finger += 1)
                for (int k = 1; k <= 4; ++k) {
                    const auto path = *root / set / (std::to_string(finger) + "_" + std::to_string(k) + ".tif");
                    const Extraction e = extract(loadImage(path.string()));
                    if (!e.quality.poor)
                        out.emplace_back(e.features);
                }
        return out;
    }
    for (int finger = 1; finger <= 4; ++finger)
        for (int k = 1; k <= 3; ++k)
            out.emplace_back(test::features(test::impression(finger, k)));
    return out;
}

const std::vector<MatchTemplate>& gallery()
{
    static const std::vector<MatchTemplate> all = prints();
    return all;
}

// A comparison given a floor must give the full score wherever that is above the floor, and at most the floor
// elsewhere, at floors around every stage's cut-off: at and beside the full score itself, and at the scores a
// search's best so far takes.
TEST(SearchFloor, CompareGivesTheFullScoreAboveItsFloor)
{
    const MatcherParameters p;
    const auto& all = gallery();
    ASSERT_GE(all.size(), 8u);
    int checked = 0;
    for (std::size_t c = 0; c < all.size(); ++c)
        for (std::size_t q = 0; q < all.size(); ++q) {
            if (c == q)
                continue;
            const MatchModel& candidate = *all[c].views().front();
            const MatchModel& probe = *all[q].views().front();
            const double full = compare(candidate, probe, p).score;
            std::vector<double> floors = {0.0, 2.0, 5.0, 8.0, 11.0, 14.5, 20.0, full / 2, full * 0.9};
            for (const double f : {full * 0.9, full})
                floors.insert(floors.end(), {std::nextafter(f, -1.0), f, std::nextafter(f, 200.0)});
            for (const double floor : floors) {
                const double limited = compare(candidate, probe, p, {floor}).score;
                const std::string where = "candidate " + std::to_string(c) + ", probe " + std::to_string(q) +
                                          ", full " + std::to_string(full) + ", floor " + std::to_string(floor);
                if (full > floor)
                    EXPECT_EQ(limited, full) << where;
                else
                    EXPECT_LE(limited, floor) << where;
                ++checked;
            }
        }
    EXPECT_GT(checked, 0);
}

// search() decides as scoring every record does, with the same best record and score, on galleries cut from the
// prints in several orders (so that the best so far, and with it the floor, rises differently), each with a record
// without views; and the search by address gives what the search of the records themselves gives.
TEST(SearchFloor, SearchDecidesAsScoringEveryRecordDoes)
{
    const MatcherParameters p;
    const auto& all = gallery();
    for (std::size_t q = 0; q < all.size(); q += 3)
        for (const int order : {0, 1, 2}) {
            std::vector<MatchTemplate> records;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (i != q)
                    records.push_back(all[i]);
            if (order == 1)
                std::reverse(records.begin(), records.end());
            if (order == 2)
                std::rotate(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(records.size() / 2),
                            records.end());
            records[1] = MatchTemplate();
            std::vector<const MatchTemplate*> addresses;
            for (const MatchTemplate& record : records)
                addresses.push_back(record.empty() ? nullptr : &record);
            const SearchResult fast = search(records, all[q]);
            const SearchResult plain = searchExhaustive(records, all[q]);
            const SearchResult byAddress = search(addresses, all[q]);
            const std::string where = "probe " + std::to_string(q) + ", order " + std::to_string(order);
            EXPECT_EQ(fast.identified, plain.identified) << where;
            EXPECT_EQ(fast.best, plain.best) << where;
            EXPECT_EQ(fast.bestScore, plain.bestScore) << where;
            EXPECT_EQ(byAddress.identified, fast.identified) << where;
            EXPECT_EQ(byAddress.best, fast.best) << where;
            EXPECT_EQ(byAddress.bestScore, fast.bestScore) << where;
            EXPECT_EQ(byAddress.runnerUpScore, fast.runnerUpScore) << where;
            EXPECT_EQ(byAddress.threshold, plain.threshold) << where;
            EXPECT_EQ(fast.threshold, plain.threshold) << where;
            const double mattering = std::max(plain.bestScore, plain.threshold) - p.identificationMargin;
            if (plain.runnerUpScore > mattering)
                EXPECT_EQ(fast.runnerUpScore, plain.runnerUpScore) << where;
            else
                EXPECT_LE(fast.runnerUpScore, mattering) << where;
        }
}

} // namespace
} // namespace gp::engine
