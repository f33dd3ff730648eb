#pragma once

#include "PictureMemory.h"

#include <QSize>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

// How far a decode that fills DecodedRows has come, shared by the decoder and a drawer that reads
// the rows as they arrive.
class RowProgress {
public:
    // The first `rows` rows are written and stay as they are.
    void advance(int rows)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ready = rows;
        }
        m_changed.notify_all();
    }
    // The decode has ended without its rows; waiters give up.
    void fail()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_failed = true;
        }
        m_changed.notify_all();
    }
    // Waits until the first `rows` rows are written: false when the decode failed first.
    bool waitFor(int rows)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this, rows] { return m_failed || m_ready >= rows; });
        return m_ready >= rows;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ready = 0;
    bool m_failed = false;
};

// Pixels decoded outside the picture module, handed to it to be drawn: 8-bit sRGB with three
// bands, four with alpha (not premultiplied), or grey with one, rows packed. They may still be
// arriving: a drawer reads them only as far as progress says.
struct DecodedRows {
    struct Free {
        void operator()(void* pixels) const { std::free(pixels); }
    };
    std::unique_ptr<void, Free> pixels;
    QSize size;
    int bands = 0;
    std::shared_ptr<RowProgress> progress = std::make_shared<RowProgress>();

    size_t bytes() const { return size_t(size.width()) * size_t(size.height()) * size_t(bands); }
    // Memory for size and bands; false when there is none.
    bool allocate()
    {
        pixels.reset(allocatePictureMemory(bytes()));
        return pixels != nullptr;
    }
    unsigned char* row(int y) const
    {
        return static_cast<unsigned char*>(pixels.get()) + size_t(y) * size_t(size.width()) * size_t(bands);
    }
};
