#pragma once

#include <QCoro/QCoroTask>

class MainWin;

// Makes the login window show no logo: one fully transparent pixel, as a 1 x 1 PNG, installed
// over the system's logo file exactly as a new logo is. MyLogo keeps the empty logo afterwards.
QCoro::Task<> NoLogoTh(MainWin& window);
