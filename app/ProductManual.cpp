#include "app/ProductManual.h"

// A reserved domain until the product has a page of its own.
const char* const productManualAddress = "https://ombrix.example/wavorium/manual";

bool openProductManual (ProcessLauncher& launcher)
{
    return launcher.startDetached ({ "xdg-open", productManualAddress });
}
