/*
 * Hands one back office to every endpoint module in turn, so that each can add its routes; the
 * BackOffice constructor calls it once. A new module needs both a declaration and a call here.
 */
#include "back_office.h"

// One line per endpoint module; each module lives in its own routes_*.cpp.
void registerTestRoutes(BackOffice &bo);
void registerVersionRoutes(BackOffice &bo);
void registerSessionRoutes(BackOffice &bo);
void registerInitDataRoutes(BackOffice &bo);
void registerImageRoutes(BackOffice &bo);
void registerCatalogueRoutes(BackOffice &bo);
void registerCustomerRoutes(BackOffice &bo);
void registerInvoiceRoutes(BackOffice &bo);
void registerShiftRoutes(BackOffice &bo);
void registerInvoiceListRoutes(BackOffice &bo);
void registerCharityRoutes(BackOffice &bo);
void registerTailoringRoutes(BackOffice &bo);
void registerExpenseRoutes(BackOffice &bo);
void registerOrderRoutes(BackOffice &bo);
void registerTableRoutes(BackOffice &bo);

// The order of the calls matters where patterns overlap: BackOffice::handle() runs the first route
// that matches, so an earlier module wins over a later one.
void registerBackOfficeRoutes(BackOffice &bo)
{
    registerTestRoutes(bo);
    registerVersionRoutes(bo);
    registerSessionRoutes(bo);
    registerInitDataRoutes(bo);
    registerImageRoutes(bo);
    registerCatalogueRoutes(bo);
    registerCustomerRoutes(bo);
    registerInvoiceRoutes(bo);
    registerShiftRoutes(bo);
    registerInvoiceListRoutes(bo);
    registerCharityRoutes(bo);
    registerTailoringRoutes(bo);
    registerExpenseRoutes(bo);
    registerOrderRoutes(bo);
    registerTableRoutes(bo);
}
