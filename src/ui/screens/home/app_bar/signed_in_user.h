#pragma once

#include "ui/widgets/app_image.h"

class Session;
struct User;

// The signed-in employee, or null.
const User *signedInUser(const Session &session);
// The options of the signed-in user's round picture (the placeholder when
// there is none), `width` width units wide.
AppImageOptions signedInUserPicture(const Session &session, double width);
