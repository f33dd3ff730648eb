#pragma once

#include "platform/PictureCodec.h"

// The picture module's codec: libjpeg reads JPEG (libvips the CMYK ones), libvips reads PNG,
// writes PNG and does the scaling; Qt reads TIFF; the Photoshop module it is given reads Photoshop.
class VipsPictureCodec : public PictureCodec {
public:
    void initialise() const override;
    void warmUp() const override;
    OpenedPicture open(int fd, const DrawPlan& plan, const PhotoshopDecoder* photoshop) const override;
    bool savePng(const QImage& image, int fd) const override;
};
