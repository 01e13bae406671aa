#include <gtest/gtest.h>

#include <set>

#include "data/load_lanes.hpp"
#include "data/load_renumber.hpp"
#include "table/csv_reader.hpp"

using namespace vesiq;
using data::NamingScheme;

TEST(LoadLanes, SplitsDatasetNamesIntoLaneAndFieldOfView) {
    struct Case {
        const char* name;
        NamingScheme scheme;
        const char* lane;
        const char* fov;  // nullptr: no field of view
    };
    const Case cases[] = {
        {"B3_FOV12", NamingScheme::fov, "B3_", "12"},
        {"B3_FOV012", NamingScheme::fov, "B3_", "012"},            // leading zeros kept
        {"FOV3_x_FOV45_y", NamingScheme::fov, "_x__y", "3"},       // every run removed, first kept
        {"B3_FOV_FOV7", NamingScheme::fov, "B3_FOV_", "7"},        // "FOV" without digits stays
        {"B3_FOV", NamingScheme::fov, "B3_FOV", nullptr},
        {"C2_posXY4", NamingScheme::posxy, "C2_", "4"},
        {"C2_FOV4", NamingScheme::posxy, "C2_FOV4", nullptr},      // other scheme: whole name
        {"C2_posxy4", NamingScheme::posxy, "C2_posxy4", nullptr},  // case matters
    };
    for (const auto& c : cases) {
        data::DatasetParts p = data::split_dataset_name(c.name, c.scheme);
        EXPECT_EQ(p.lane, c.lane) << c.name;
        if (c.fov) {
            ASSERT_TRUE(p.fov.has_value()) << c.name;
            EXPECT_EQ(*p.fov, c.fov) << c.name;
        } else {
            EXPECT_FALSE(p.fov.has_value()) << c.name;
        }
    }
    EXPECT_EQ(data::naming_scheme_of("x_FOV1"), NamingScheme::fov);
    EXPECT_EQ(data::naming_scheme_of("x_posXY1"), NamingScheme::posxy);
    EXPECT_EQ(data::naming_scheme_of("anything"), NamingScheme::posxy);
}

namespace {

// A cluster table of (dataset, dataset id) rows with "Lane" and "FOV" added.
table::Table lane_table(const std::vector<std::pair<std::string, int>>& rows) {
    std::string csv = "dataset,dataset id\n";
    for (const auto& [name, id] : rows) csv += name + "," + std::to_string(id) + "\n";
    table::Table t = table::read_csv_text(csv);
    data::add_lane_and_fov(t, NamingScheme::fov);
    return t;
}

// Rows of a lane with fields of view 1..n, one cluster each, ids 100+fov.
std::vector<std::pair<std::string, int>> lane_of(int n) {
    std::vector<std::pair<std::string, int>> rows;
    for (int f = 1; f <= n; ++f) rows.push_back({"L_FOV" + std::to_string(f), 100 + f});
    return rows;
}

// dataset name and FOV of the rows with this id.
std::pair<std::string, std::string> of_id(const table::Table& t, int id) {
    for (std::size_t i = 0; i < t.rows(); ++i)
        if (t.col("dataset id").wholes()[i] == id) return {t.col("dataset").text(i), t.col("FOV").text(i)};
    return {};
}

std::size_t distinct(const table::Table& t, const char* column) {
    std::set<std::string> s;
    for (std::size_t i = 0; i < t.rows(); ++i) s.insert(t.col(column).format(i));
    return s.size();
}

std::size_t distinct_acquisitions(const table::Table& t) {
    std::set<std::pair<std::string, std::string>> s;
    for (std::size_t i = 0; i < t.rows(); ++i) s.insert({t.col("dataset").text(i), t.col("dataset id").format(i)});
    return s.size();
}

}  // namespace

// Around the number of lanes that codes of one byte can number (254 lanes and the empty text
// fill the byte, its last number marking a missing cell): every cell is its name's lane and
// field of view, missing where the name has none or the row has no name.
TEST(LoadLanes, LanesAndFieldsOfViewAroundTheOneByteLimit) {
    struct Case {
        int names;  // "L<n>_FOV<n % 4>"; every 50th also without a field of view, a lane of its own
        int lane_width;
    };
    for (const Case c : {Case{3, 1}, Case{249, 1}, Case{250, 2}, Case{300, 2}}) {
        std::string csv = "dataset,dataset id\n,1\n";  // a row without a name
        for (int l = 0; l < c.names; ++l) {
            csv += "L" + std::to_string(l) + "_FOV" + std::to_string(l % 4) + ",2\n";
            if (l % 50 == 0) csv += "L" + std::to_string(l) + "_noFOV,3\n";
        }
        table::Table t = table::read_csv_text(csv);
        data::add_lane_and_fov(t, NamingScheme::fov);
        const table::Column& lane = t.col("Lane");
        const table::Column& fov = t.col("FOV");
        EXPECT_EQ(lane.texts().width(), c.lane_width) << c.names;
        EXPECT_EQ(fov.texts().width(), 1) << c.names;
        EXPECT_TRUE(lane.is_missing(0) && fov.is_missing(0)) << c.names;
        for (std::size_t i = 1; i < t.rows(); ++i) {
            const data::DatasetParts p = data::split_dataset_name(t.col("dataset").text(i), NamingScheme::fov);
            ASSERT_FALSE(lane.is_missing(i)) << c.names << ", row " << i;
            EXPECT_EQ(lane.text(i), p.lane) << c.names << ", row " << i;
            ASSERT_EQ(fov.is_missing(i), !p.fov.has_value()) << c.names << ", row " << i;
            if (p.fov) {
                EXPECT_EQ(fov.text(i), *p.fov) << c.names << ", row " << i;
            }
        }
    }
}

TEST(Renumbering, FurtherIdsOfADatasetNameGetTheNextLastDigit) {
    // Lane with FOV1..3; FOV3 carries ids 7 and 9 (and, second case, 11).
    auto rows = lane_of(2);
    rows.push_back({"L_FOV3", 7});
    rows.push_back({"L_FOV3", 9});
    rows.push_back({"L_FOV3", 9});
    table::Table t = lane_table(rows);
    data::renumber_datasets(t);
    EXPECT_EQ(of_id(t, 7), (std::pair<std::string, std::string>{"L_FOV3", "3"}));
    EXPECT_EQ(of_id(t, 9), (std::pair<std::string, std::string>{"L_FOV4", "4"}));
    EXPECT_EQ(t.col("Lane").text(4), "L_");

    rows.push_back({"L_FOV3", 11});
    table::Table t3 = lane_table(rows);
    data::Renumbering r = data::renumber_datasets(t3);
    EXPECT_EQ(of_id(t3, 9).first, "L_FOV4");
    EXPECT_EQ(of_id(t3, 11), (std::pair<std::string, std::string>{"L_FOV5", "5"}));
    ASSERT_EQ(r.renamed.size(), 2u);
    EXPECT_EQ(r.renamed[1].from, "L_FOV3");
    EXPECT_EQ(r.renamed[1].id, "11");
    EXPECT_EQ(distinct(t3, "dataset"), distinct_acquisitions(t3));
}

TEST(Renumbering, OnlyTheLastDigitCountsSoKCanReachTen) {
    // Lane FOV1..12 where FOV12 carries two ids: largest last digit 9, k = 10 -> FOV110.
    auto rows = lane_of(12);
    rows.push_back({"L_FOV12", 500});
    table::Table t = lane_table(rows);
    data::renumber_datasets(t);
    EXPECT_EQ(of_id(t, 500), (std::pair<std::string, std::string>{"L_FOV110", "110"}));
    EXPECT_EQ(of_id(t, 112).first, "L_FOV12");  // the smallest id keeps the name
    EXPECT_EQ(distinct(t, "dataset"), distinct_acquisitions(t));
}

TEST(Renumbering, NeverMergesTwoAcquisitions) {
    // FOV5 with two ids in a lane of 1..12: k = 10 would land on the existing FOV10 (and 11, 12
    // are taken as well), so the first free k is 13.
    auto rows = lane_of(12);
    rows.push_back({"L_FOV5", 200});
    table::Table t = lane_table(rows);
    data::renumber_datasets(t);
    EXPECT_EQ(of_id(t, 200), (std::pair<std::string, std::string>{"L_FOV13", "13"}));
    EXPECT_EQ(of_id(t, 110).first, "L_FOV10");
    EXPECT_EQ(distinct(t, "dataset"), distinct_acquisitions(t));
    EXPECT_EQ(distinct(t, "FOV"), distinct_acquisitions(t));

    // FOV12 with three ids: the second gets FOV110, the third would too, so it gets FOV111.
    auto three = lane_of(12);
    three.push_back({"L_FOV12", 300});
    three.push_back({"L_FOV12", 400});
    table::Table t3 = lane_table(three);
    data::renumber_datasets(t3);
    EXPECT_EQ(of_id(t3, 300).first, "L_FOV110");
    EXPECT_EQ(of_id(t3, 400), (std::pair<std::string, std::string>{"L_FOV111", "111"}));
    EXPECT_EQ(distinct(t3, "dataset"), distinct_acquisitions(t3));
    EXPECT_EQ(distinct(t3, "FOV"), distinct_acquisitions(t3));
}

TEST(Renumbering, LeavesSingleIdsAndOtherLanesAlone) {
    table::Table t = lane_table({{"A_FOV1", 1}, {"A_FOV1", 1}, {"B_FOV1", 2}, {"B_FOV1", 3}, {"A_FOV2", 4}});
    data::Renumbering r = data::renumber_datasets(t);
    ASSERT_EQ(r.renamed.size(), 1u);
    EXPECT_EQ(of_id(t, 1).first, "A_FOV1");
    EXPECT_EQ(of_id(t, 3).first, "B_FOV2");  // lane B's largest last digit is 1
    EXPECT_EQ(of_id(t, 4).first, "A_FOV2");

    // A name without a field of view cannot be renumbered: reported, not changed.
    table::Table u = lane_table({{"A_x", 1}, {"A_x", 2}});
    data::Renumbering ru = data::renumber_datasets(u);
    EXPECT_TRUE(ru.renamed.empty());
    EXPECT_EQ(ru.unresolved, (std::vector<std::string>{"A_x"}));
}

TEST(Renumbering, EveryRowOfARenamedAcquisitionWhereverItStands) {
    // Each case: rows (name, id) in table order, and the names they must end with. Rows of two
    // acquisitions may alternate; an id renamed under one name renames that id's acquisition of
    // another name too, which then no longer counts among that name's acquisitions.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> rows;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"alternating rows",
         {{"L_FOV1", 7}, {"L_FOV1", 9}, {"L_FOV1", 7}, {"L_FOV1", 9}, {"L_FOV2", 3}, {"L_FOV1", 9}},
         {"L_FOV1", "L_FOV3", "L_FOV1", "L_FOV3", "L_FOV2", "L_FOV3"}},
        {"one id under two names",
         {{"A_FOV1", 1}, {"A_FOV1", 5}, {"B_FOV1", 2}, {"B_FOV1", 5}, {"A_FOV1", 5}},
         {"A_FOV1", "A_FOV2", "B_FOV1", "B_FOV2", "A_FOV2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table::Table t = lane_table(c.rows);
        data::renumber_datasets(t);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < t.rows(); ++i) names.push_back(t.col("dataset").text(i));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(distinct(t, "dataset"), distinct_acquisitions(t));
    }
}
