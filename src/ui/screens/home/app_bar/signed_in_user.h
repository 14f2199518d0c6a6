#pragma once

#include "ui/widgets/app_image.h"

struct User;

// The signed-in employee, or null.
const User *signedInUser();
// The options of the signed-in user's round picture (the placeholder when
// there is none), `width` width units wide.
AppImageOptions signedInUserPicture(double width);
