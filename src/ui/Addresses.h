#pragma once

#include <QString>
#include <QUrl>

// Every address the program opens, kept together so a change of domain is one edit. The
// About window shows the first three without their scheme, so each is stored as shown and
// given its scheme where it is opened.
namespace Addresses {

inline constexpr char homePage[] = "www.sceneva.example";
inline constexpr char contactMail[] = "hello@sceneva.example";
inline constexpr char moreProducts[] = "www.dravik.example/products";
inline constexpr char donation[] = "https://www.sceneva.example/donate";
inline constexpr char moreTools[] = "https://www.dravik.example/tools";

inline QUrl homePageUrl() { return QUrl(QStringLiteral("https://%1/").arg(QLatin1String(homePage))); }
inline QUrl contactMailUrl() { return QUrl(QStringLiteral("mailto:%1").arg(QLatin1String(contactMail))); }
inline QUrl moreProductsUrl() { return QUrl(QStringLiteral("https://%1").arg(QLatin1String(moreProducts))); }
inline QUrl donationUrl() { return QUrl(QLatin1String(donation)); }
inline QUrl moreToolsUrl() { return QUrl(QLatin1String(moreTools)); }

} // namespace Addresses
