#pragma once

#include <QWidget>

class LinkLabel;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The About window: version, the product's and the maker's addresses, a donation appeal.
// Any key, or a click on its background, closes it; Ctrl+Q also quits the program.
class AboutSceneva : public QWidget {
    Q_OBJECT
public:
    // The open About window; creates and shows one when there is none.
    static AboutSceneva* instance();

    // The version as the window shows it, always ending in one blank: "2.1.0 ", or
    // "2.1.0.5 " for a build that is not a release.
    static QString versionText(int major, int minor, int revision, int nonRelease);

    QGroupBox* GroupBox1() const { return m_GroupBox1; }
    QLabel* StaticText1() const { return m_StaticText1; }
    LinkLabel* StaticText2() const { return m_StaticText2; }
    QLabel* StaticText3() const { return m_StaticText3; }
    LinkLabel* StaticText4() const { return m_StaticText4; }
    QLabel* StaticText7() const { return m_StaticText7; }
    LinkLabel* StaticText8() const { return m_StaticText8; }
    QLabel* StaticText5() const { return m_StaticText5; }
    QLabel* AppVersion() const { return m_AppVersion; }
    QFrame* Separator1() const { return m_Separator1; }
    QLabel* StaticText6() const { return m_StaticText6; }
    QLabel* Label1() const { return m_Label1; }
    QPushButton* PushButton1() const { return m_PushButton1; }

    void StaticText2_MouseDown();
    void StaticText4_MouseDown();
    void StaticText8_MouseDown();
    void AppVersion_Open();
    void PushButton1_Action();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AboutSceneva();
    void createControls();

    QGroupBox* m_GroupBox1 = nullptr;
    QLabel* m_StaticText1 = nullptr;
    LinkLabel* m_StaticText2 = nullptr;
    QLabel* m_StaticText3 = nullptr;
    LinkLabel* m_StaticText4 = nullptr;
    QLabel* m_StaticText7 = nullptr;
    LinkLabel* m_StaticText8 = nullptr;
    QLabel* m_StaticText5 = nullptr;
    QLabel* m_AppVersion = nullptr;
    QFrame* m_Separator1 = nullptr;
    QLabel* m_StaticText6 = nullptr;
    QLabel* m_Label1 = nullptr;
    QPushButton* m_PushButton1 = nullptr;
};
