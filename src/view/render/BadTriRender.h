#pragma once

#include <QVector4D>

#include "view/render/BadEdgeRender.h"

// "badTri": defective triangles of a model in a colour of the caller's
// choice (setColor), over everything. bind and setDat as "badEdge".
class BadTriRender : public BadEdgeRender
{
    Q_OBJECT
public:
    BadTriRender();

    void setColor(const QVector4D& colour);

protected:
    const char* fragmentShader() const override;
    unsigned primitive() const override;
    void lookUpUniforms_() override;

private:
    int colorLocation_ = -1;
};
