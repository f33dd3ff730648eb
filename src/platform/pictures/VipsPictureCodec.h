#pragma once

#include "platform/PictureCodec.h"

// The picture module's codec: libvips reads PNG and the JPEGs the program leaves to it (CMYK),
// writes PNG and does the scaling, also of the JPEGs the program decoded; Qt reads TIFF; the
// Photoshop module it is given reads Photoshop.
class VipsPictureCodec : public PictureCodec {
public:
    void initialise() const override;
    void warmUp() const override;
    OpenedPicture open(int fd, const DrawPlan& plan, const PhotoshopDecoder* photoshop) const override;
    QImage drawDecoded(const DecodedRows& rows, QSize decoded, QSize fullSize,
                       const std::optional<ScaledDraw>& draw) const override;
    bool savePng(const QImage& image, int fd) const override;
};
