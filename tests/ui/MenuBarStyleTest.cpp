// The menu bar's style reads the overflow icons its own way; they must look exactly like the
// platform style's, in both directions, at every size.

#include "ui/MenuBarStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <memory>

class MenuBarStyleTest : public QObject {
    Q_OBJECT

private slots:
    void overflowIconsLookLikeThePlatformStyle_data();
    void overflowIconsLookLikeThePlatformStyle();
    void otherIconsComeFromThePlatformStyle();
};

void MenuBarStyleTest::overflowIconsLookLikeThePlatformStyle_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::LeftToRight;
    QTest::newRow("horizontal, right to left") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::RightToLeft;
    QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton) << Qt::LeftToRight;
}

void MenuBarStyleTest::overflowIconsLookLikeThePlatformStyle()
{
    QFETCH(int, which);
    QFETCH(Qt::LayoutDirection, direction);
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(QApplication::style()->name()));
    MenuBarStyle style;
    QStyleOption option;
    option.direction = direction;
    const auto pixmap = QStyle::StandardPixmap(which);
    const QIcon expected = platform->standardIcon(pixmap, &option);
    const QIcon icon = style.standardIcon(pixmap, &option);
    QVERIFY(!expected.availableSizes().isEmpty());
    QCOMPARE(icon.availableSizes(), expected.availableSizes());
    for (const QSize size : expected.availableSizes())
        QCOMPARE(icon.pixmap(size).toImage(), expected.pixmap(size).toImage());
}

void MenuBarStyleTest::otherIconsComeFromThePlatformStyle()
{
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(QApplication::style()->name()));
    MenuBarStyle style;
    const QIcon expected = platform->standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon icon = style.standardIcon(QStyle::SP_MessageBoxWarning);
    QCOMPARE(icon.pixmap(32).toImage(), expected.pixmap(32).toImage());
}

QTEST_MAIN(MenuBarStyleTest)
#include "MenuBarStyleTest.moc"
