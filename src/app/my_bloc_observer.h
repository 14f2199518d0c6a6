#pragma once

#include "core/cubit/bloc_observer.h"

// The observer of every state holder of the main window: one diagnostic
// line per creation, change, error and closing, with the holder's type name.
class MyBlocObserver : public BlocObserver
{
};
