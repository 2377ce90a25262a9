#pragma once

#include <QRect>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "view/path_times.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace dovavev {
class Form1;
class Label;
class ScrollBar;
class CommandButton;
class OptionButton;
}  // namespace dovavev

namespace dovavev::qt {

class ViewportWidget;
class ImageBoxWidget;
class OverviewWindow;
class ShowWindow;

// The window `Form1` on screen: one real widget per control, placed by the layout in
// twips, bound both ways to the form. It holds no behaviour of its own: user input is
// raised as the form's events, and every change the form makes is shown at once.
class MainWindow : public QWidget {
  public:
    explicit MainWindow(Form1& form);

    // The widget that shows a control, found by the control's name ("Command1", "Picture2").
    QWidget* Widget(const QString& name) const;
    // The path's overview window, once it has been opened.
    OverviewWindow* Overview() const { return overview_; }
    // The overview window, made (not shown) when it is not yet.
    OverviewWindow& MadeOverview();
    // The show window "放映", made (not shown) when it is not yet.
    ShowWindow& MadeShowWindow();
    // `dovavev SHOW`: the show window shows the show in `file`, its first shot loaded here.
    // Every problem is told in a message.
    void OpenShow(const std::string& file);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Place(QWidget* widget, const QString& name, int left, int top, int width, int height);
    void FollowFrameHeight();
    void PlaceShowWindow();
    QPushButton* BindButton(CommandButton& button, const QString& name, int left, int top, int width,
                            int height);
    QRadioButton* BindOption(OptionButton& option, const QString& name, int left, int top, int width,
                             int height);
    QLabel* BindLabel(Label& label, const QString& name, int left, int top, int width, int height,
                      QLabel* widget = nullptr);
    QScrollBar* BindScrollBar(ScrollBar& bar, const QString& name, Qt::Orientation orientation, int left,
                              int top, int width, int height);
    void BindViewport();
    void BindPathButtons();
    void ShowOverview();
    void ShowShows();
    void ShowRun();
    void BindZoomLabel();
    void BindText();
    void BindChooser();
    void BindWholePictures();

    Form1& form_;
    ViewportWidget* viewport_ = nullptr;
    ImageBoxWidget* imageBox_ = nullptr;
    QWidget* marker_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QComboBox* drives_ = nullptr;
    QListWidget* folders_ = nullptr;
    QListWidget* files_ = nullptr;
    std::vector<std::string> shownFiles_;  // the names the file list widget shows
    bool showingText_ = false;             // set while the form's text is put into the widget
    int highlighted_ = -1;                 // the list's line shown as the leg under way, or -1
    OverviewWindow* overview_ = nullptr;   // made when first asked for
    ShowWindow* shows_ = nullptr;          // made when first asked for
    view::PathTimesCache pathTimes_;       // the list's time, for Label7
    std::map<QString, QWidget*> widgets_;
    std::map<QString, QRect> placed_;  // where each control stands, in twips, for the 576-high frame
};

}  // namespace dovavev::qt
