// Einfügen > Diagramm...: the chart's type (Balken, Gestapelte Balken, Linien,
// Flächen, Kreis, XY-Streuung, numbered as the chart library's types), its
// title, the titles of the x and y axes and whether it shows a legend.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_CHART_DIALOG = 25694;

class TxChartDialog : public TxModalDialog {
public:
    explicit TxChartDialog(Window* pParent);
    uint16_t GetType() const { return aType_.GetSelectEntryPos(); }
    String GetTitle() const { return aTitle_.GetText(); }
    String GetXAxisTitle() const { return aXTitle_.GetText(); }
    String GetYAxisTitle() const { return aYTitle_.GetText(); }
    bool HasLegend() const { return aLegend_.IsChecked(); }
    ListBox& GetTypeList() { return aType_; }
    Edit& GetTitleField() { return aTitle_; }
    Edit& GetXAxisField() { return aXTitle_; }
    Edit& GetYAxisField() { return aYTitle_; }
    CheckBox& GetLegendBox() { return aLegend_; }

private:
    FixedText aTypeText_, aTitleText_, aXText_, aYText_;  // ids 1..4
    ListBox aType_;                                       // id 5
    Edit aTitle_, aXTitle_, aYTitle_;                     // ids 6..8
    CheckBox aLegend_;                                    // id 9
};
