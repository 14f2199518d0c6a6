// A state holder that reaches a screen directly: the include guard must refuse it.
#include "core/cubit/cubit.h"
#  include   <ui/helper/navigator.h>
