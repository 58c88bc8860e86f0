#pragma once
// "Import recording": what was found in the recording (notes, drums, tempo, length, what it
// was read as, what was not read well), with Listen and Stop to hear the song before taking it.

#include "convert/recordingimport.h"

#include <QDialog>

#include <functional>

namespace cbx {

class ImportRecordingDialog : public QDialog {
    Q_OBJECT
public:
    ImportRecordingDialog(const std::string &fileName, const RecordingSummary &summary, QWidget *parent = nullptr);
    ~ImportRecordingDialog() override;

    // Set by the command: plays the song read, stops it.
    std::function<void()> listen;
    std::function<void()> stopListening;
};

// The summary as the dialog and the command line tell it, a sentence a line.
std::vector<std::string> recordingReport(const RecordingSummary &summary);

} // namespace cbx
