#pragma once
// The first page of the document settings: what the store records (error frames, the
// user's controller and reception events), the telegram limit of the scroll list, and
// the change marks in overwrite mode (on or off, their colour, clearing them now), and
// the channel's bit rates that the bus load is computed with.

#include "store/BusLoad.h"
#include "ui/DocumentSettingsPage.h"

class QCheckBox;
class QPushButton;

namespace canrx {

class ColourButton;
class NumberEdit;

class DocumentDisplayPage final : public DocumentSettingsPage {
public:
    static constexpr uint32_t MinimumLimit = 1000;
    static constexpr uint32_t MaximumLimit = 1000000;
    static constexpr uint32_t MinimumBitRate = 5000;
    static constexpr uint32_t MaximumBitRate = 1000000;
    static constexpr uint32_t MaximumDataBitRate = 16000000;

    DocumentDisplayPage(DocumentSettingsHost& host, QWidget* parent = nullptr);

    bool Apply() override;

    QCheckBox& RecordErrorFrames() const { return *m_errorFrames; }
    QCheckBox& RecordInteractions() const { return *m_interactions; }
    NumberEdit& LimitEdit() const { return *m_limit; }
    QCheckBox& MarkChanges() const { return *m_markChanges; }
    ColourButton& MarkColour() const { return *m_colour; }
    QPushButton& ResetMarker() const { return *m_resetMarker; }
    NumberEdit& BitRateEdit() const { return *m_bitRate; }
    NumberEdit& DataBitRateEdit() const { return *m_dataBitRate; }

protected:
    bool DiffersFromDocument() const override;

private:
    BitRates ShownBitRates() const;

    QCheckBox* m_errorFrames;
    QCheckBox* m_interactions;
    NumberEdit* m_limit;
    QCheckBox* m_markChanges;
    ColourButton* m_colour;
    QPushButton* m_resetMarker;
    NumberEdit* m_bitRate;
    NumberEdit* m_dataBitRate;
};

} // namespace canrx
