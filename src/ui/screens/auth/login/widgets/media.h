#pragma once

#include "ui/helper/rebuild.h"

// The row of the vendor's five social-media marks under the sign-in form;
// a tap on mark i opens page i of the media links.
class Media : public BuildableWidget
{
    Q_OBJECT
public:
    explicit Media(QWidget *parent = nullptr);

protected:
    void build() override;
};
