#pragma once

#include "session/JobView.h"

// A job's steps as lines on the error stream: what the window would show in its status line and
// previews, said once each.
class TerminalView : public JobView {
public:
    explicit TerminalView(int page) : m_page(page) {}

    int page() const override { return m_page; }
    void showStatus() override;
    void hideStatus() override;
    void disableSet() override {}
    void showCurrentImage(const Picture& preview) override;
    void showCurrentLogo(const Picture& backdrop) override;
    Picture newImage() const override { return m_newImage; }
    void showNewImage(const Picture& preview) override { m_newImage = preview; }
    Picture newLogo() const override { return m_newLogo; }
    void showNewLogo(const Picture& backdrop) override { m_newLogo = backdrop; }

private:
    int m_page;
    Picture m_newImage;
    Picture m_newLogo;
};
