// Doubles for table tests: a drawing layer that records the calls a table
// makes, and a cell measure that answers fixed row heights.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/TxDrawLayerLink.h"
#include "core/TxTable.h"

// Each override turns its call into one text, the verb first and then the arguments in order, so a
// test can compare a whole sequence of calls as a single string. InsertTablePage(2) becomes
// "insert 2".
class RecordingDrawLayer : public TxDrawLayerInterface {
public:
    void InsertTablePage(uint16_t tab) override { Add("insert " + N(tab)); }
    void SetTablePageName(uint16_t tab, const String& name) override {
        Add("name " + N(tab) + " " + std::string(name.GetStr()));
    }
    void RemoveTablePage(uint16_t tab) override { Add("remove " + N(tab)); }
    void MoveArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, int16_t dCol,
                  int16_t dRow) override {
        Add("area " + N(tab) + " " + N(col1) + " " + N(row1) + " " + N(col2) + " " + N(row2) + " " + N(dCol) + " " +
            N(dRow));
    }
    void MoveObjectsRightOfColumn(uint16_t tab, uint16_t col, int32_t delta) override {
        Add("right " + N(tab) + " " + N(col) + " " + N(delta));
    }
    void MoveObjectsBelowRow(uint16_t tab, uint16_t row, int32_t delta) override {
        Add("below " + N(tab) + " " + N(row) + " " + N(delta));
    }
    bool HasObjectsInRows(uint16_t tab, uint16_t first, uint16_t last) override {
        Add("has " + N(tab) + " " + N(first) + " " + N(last));
        // lower_bound finds the smallest listed row not below first, so one comparison with last
        // settles the answer. With objectRows {3, 9}, rows 4 to 8 find 9 and answer false, while
        // rows 4 to 9 answer true.
        auto it = objectRows.lower_bound(first);
        return it != objectRows.end() && *it <= last;
    }

    // The calls as one text, joined by "; ".
    std::string Calls() const {
        std::string s;
        for (const std::string& c : calls) s += (s.empty() ? "" : "; ") + c;
        return s;
    }
    void Clear() { calls.clear(); }

    std::vector<std::string> calls;
    // Rows in which drawing objects lie (HasObjectsInRows).
    std::set<uint16_t> objectRows;

private:
    static std::string N(int64_t v) { return std::to_string(v); }
    void Add(std::string s) { calls.push_back(std::move(s)); }
};

// Every column needs heights[row] for the rows in the map (0 elsewhere).
class FixedMeasure : public TxColumnMeasure {
public:
    // Entries of out are raised but not lowered, so the caller must fill out beforehand, and a
    // larger height already there wins. Index 0 of out stands for row first: with first 5 and
    // heights {7: 300}, out[2] becomes 300 if it was less. Column 0 alone answers.
    void GetOptimalRowHeights(const TxColumn& column, uint16_t first, uint16_t last, uint16_t* out) override {
        if (column.GetCol() != 0) return;
        for (auto [row, h] : heights)
            if (row >= first && row <= last && out[row - first] < h) out[row - first] = h;
    }
    uint16_t GetOptimalColWidth(const TxColumn&, bool, uint16_t defaultWidth) override { return defaultWidth; }
    int32_t GetNeededSize(const TxColumn&, uint16_t row, bool) override {
        // The count check comes first because operator[] would add a row of height 0 to the map.
        return heights.count(row) ? heights[row] : 0;
    }

    std::map<uint16_t, uint16_t> heights;
};
