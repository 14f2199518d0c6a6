/*
 * Builds the JSON body of an expense voucher from the filled struct. The lines and payments are
 * serialised first, each by its own toJson, and then placed among the voucher's scalar fields.
 * Nothing is calculated or checked here, so the totals must be set beforehand.
 */
#include "core/dto/add_expenses.h"

Json AddExpenses::toJson() const
{
    using JsonWrite::text;
    using JsonWrite::value;
    Json lines = Json::array();
    for (const Items &line : items)
        lines.push_back(line.toJson());
    Json paid = Json::array();
    for (const Payments &payment : payments)
        paid.push_back(payment.toJson());

    Json j = Json::object();
    j["items"] = lines;
    j["payments"] = paid;
    j["tax_rate"] = taxRate;
    j["tax_val"] = text(taxVal);
    j["payedTo"] = value(payedTo);
    j["discount"] = nullptr;
    j["discount_rate"] = nullptr;
    j["discount_type"] = nullptr;
    j["supplier_id"] = value(supplierId);
    j["invoice_no"] = text(invoiceNo);
    j["store_id"] = value(storeId);
    j["date"] = text(date);
    j["count"] = text(count);
    j["receipt_number"] = text(receiptNumber);
    // The picture is wrapped as a list holding one object, and that entry is written even without
    // a picture.
    j["invoice_images"] = Json::array({Json{{"file", value(invoiceImage)}}});
    j["receipt_image"] = value(receiptImage);
    j["type_expense"] = "expenses";
    j["shift_id"] = value(shiftId);
    j["total"] = text(total);
    j["sub_total"] = text(subTotal);
    j["return_invoice"] = nullptr;
    return j;
}
