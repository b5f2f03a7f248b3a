#include "sale/sale_desk.h"

#include "common/gbk.h"
#include "common/number_text.h"
#include "platform/printer_device.h"
#include "platform/receipt_layout.h"
#include "sale/code_classification.h"

namespace pos {

SaleDesk::SaleDesk(data::Connection& goods, const StationSettings& settings,
                   const ReceiptPrinter& printer, CustomerDisplay& display)
    : goodsConnection_(goods),
      settings_(settings),
      printer_(printer),
      display_(display),
      barcodeLookup_(goods),
      goodsLookup_(goods) {
    goodsLookup_.SetSql("Select GoodsID,Code,GdsName,Unit,Price,Price1 From Goods");
}

void SaleDesk::ResolveGoodsCode(SaleDeskWindows& windows) {
    std::string code = screen_.codeField;
    screen_.codeSelected = false;

    const CodeClassification kind = ClassifyCode(code);
    switch (kind.kind) {
        case CodeKind::OpenDrawer:
            // On a failure the code stays in the field, selected: Enter tries
            // the drawer again, and the next scan replaces the code.
            screen_.codeSelected = true;
            printer_.OpenDrawer();
            screen_.codeField.clear();
            screen_.codeSelected = false;
            return;
        case CodeKind::CloseStation:
            windows.CloseStation();
            screen_.codeField.clear();
            return;
        case CodeKind::Quantity:
            pending_.PendingQuantity = kind.quantity;
            screen_.codeField.clear();
            return;
        case CodeKind::IgnoredQuantity:
            return;
        case CodeKind::ScaleLabel:
        case CodeKind::Goods:
            break;
    }

    barcodeLookup_.Close();
    barcodeLookup_.SetSql("select * from GoodsIDList where GoodsBarID=:x");
    barcodeLookup_.SetParam("x", code);
    barcodeLookup_.Open();
    if (barcodeLookup_.RecordCount() == 1) {
        code = barcodeLookup_.FieldByName("GoodsID").AsText();
        screen_.codeField = code;
    }

    std::optional<std::string> labelValue;
    goodsLookup_.Close();
    goodsLookup_.SetSql("select * from goods where (GoodsID=:x)or(Code=:y)");
    if (IsScaleLabel(code)) {
        goodsLookup_.SetParam("x", code.substr(0, 7));
        goodsLookup_.SetParam("y", code.substr(0, 7));
        labelValue = code.substr(7, 5);
    } else {
        goodsLookup_.SetParam("x", code);
        goodsLookup_.SetParam("y", code);
    }

    if (screen_.codeField.empty()) {
        std::optional<std::string> chosen = windows.ChooseGoods();
        if (!chosen)
            return;
        goodsLookup_.SetSql("select * from goods where goodsid=:x");
        goodsLookup_.SetParam("x", *chosen);
    }

    goodsLookup_.Open();
    if (goodsLookup_.RecordCount() == 0) {
        // An unknown code: no message; the total shows again with the next line.
        screen_.goodsName.clear();
        screen_.totalDisplay.clear();
        screen_.unit.clear();
        screen_.goodsId.clear();
        pending_.PendingPrice.clear();
    } else {
        AddLine(goodsLookup_, labelValue);
    }
    screen_.codeSelected = true;
}

void SaleDesk::AddLine(const data::Query& goods, const std::optional<std::string>& labelValue) {
    const std::string goodsId = goods.FieldByName("GoodsID").AsText();
    const std::string name = goods.FieldByName("GdsName").AsText();
    const std::string unit = goods.FieldByName("Unit").AsText();
    const Money cost = goods.FieldByName("Price").AsMoney();
    const Money salePrice = goods.FieldByName("Price1").AsMoney();
    const bool weightLabel = labelValue && settings_.ScaleLabelFormat == kLabelCarriesWeight;
    const bool priceLabel = labelValue && settings_.ScaleLabelFormat == kLabelCarriesTotalPrice;

    // Everything the line takes is worked out before anything changes: a
    // quantity or price too large for an amount adds nothing and keeps the
    // pending line as it is.
    std::string profit;
    std::string priceText;
    std::string quantity = pending_.PendingQuantity;
    Money amount;
    Money total;
    try {
        // Profit at the quantity as it stood before a weight label replaced it.
        profit = (salePrice - cost).Times(ToFloat(pending_.PendingQuantity)).ShortText();
        if (!pending_.ManualPrice.IsZero()) {
            priceText = pending_.ManualPrice.FormatYuan();
        } else if (priceLabel) {
            priceText = ToMoney(*labelValue)
                            .DividedBy(100)
                            .Times(std::int64_t{pending_.DiscountPercent})
                            .DividedBy(100)
                            .FormatYuan();
        } else {
            priceText =
                salePrice.Times(std::int64_t{pending_.DiscountPercent}).DividedBy(100).FormatYuan();
        }
        if (weightLabel)
            quantity = FormatWeight(ToFloat(*labelValue) / 1000);
        amount = ToMoney(WithoutYuanSign(priceText)).Times(ToFloat(quantity));
        total = ticket_.TicketTotal + amount;
    } catch (const std::out_of_range&) {
        throw ConversionError(kLineAmountTooLarge);
    }

    screen_.goodsName = name;
    screen_.unit = unit;
    screen_.goodsId = goodsId;
    pending_.PendingPrice = priceText;
    pending_.PendingQuantity = quantity;
    ticket_.Add({"", goodsId, name, unit, ToMoney(WithoutYuanSign(priceText)).FormatYuan(),
                 quantity, amount.Format00()},
                profit);
    ticket_.TicketTotal = total;
    screen_.totalDisplay = total.FormatYuan();

    // The line is on the ticket now; a printer failure must not leave the
    // pending quantity, discount or price behind for the next line.
    std::exception_ptr printerFailure;
    if (PrintsInstantly(settings_)) {
        try {
            printer_.Burst([this](PrinterDevice& port) { PrintLinesAwaitingPaper(port); });
        } catch (const PrinterError&) {
            printerFailure = std::current_exception();
        }
    }
    SendToDisplay();
    ResetPendingLine();
    if (printerFailure)
        std::rethrow_exception(printerFailure);
}

void SaleDesk::PrintLinesAwaitingPaper(PrinterDevice& port) {
    for (std::size_t index : ticket_.LinesAwaitingPaper()) {
        const TicketLine& line = ticket_.Lines()[index];
        port.Write(PrintItemLine(line.name, WithoutYuanSign(line.unitPrice), line.quantity,
                                 line.amount, printer_.Width()));
        ticket_.MarkPrinted(index);
    }
}

void SaleDesk::SendToDisplay() {
    if (!settings_.DisplayInUse)
        return;
    std::string error;
    if (display_.Send(settings_.DisplayPort, settings_.DisplayBaud,
                      DisplayLine(screen_.totalDisplay), &error)) {
        screen_.statusNote.clear();
    } else {
        screen_.statusNote = "显示屏: " + error;
    }
}

void SaleDesk::ResetPendingLine() {
    pending_.PendingQuantity = "1";
    pending_.DiscountPercent = 100;
    pending_.DiscountText = "100";
    pending_.ManualPrice = Money();
    pending_.PendingPrice.clear();
    screen_.codeField.clear();
    screen_.goodsName.clear();
    screen_.unit.clear();
    screen_.goodsId.clear();
}

void SaleDesk::ApplyInput(InputQuestion question, const std::string& text) {
    switch (question) {
        case InputQuestion::Quantity:
            pending_.PendingQuantity = text.empty() ? "1" : text;
            return;
        case InputQuestion::UnitPrice:
            // Zero sets nothing and does not cancel a manual price set before.
            if (text != "0.00") {
                pending_.PendingPrice = std::string(kYuanSign) + text;
                pending_.ManualPrice = ToMoney(text);
            }
            return;
        case InputQuestion::Discount: {
            pending_.DiscountText = text;
            auto percent = ParseInteger(text);
            if (percent && *percent >= 0 && *percent <= 255) {
                pending_.DiscountPercent = *percent;
            } else {
                pending_.DiscountPercent = 100;
                pending_.DiscountText = "100";
            }
            // Shown discounted; the line itself takes a manual price undiscounted.
            if (!pending_.PendingPrice.empty()) {
                double x = ToFloat(WithoutYuanSign(pending_.PendingPrice));
                pending_.PendingPrice =
                    std::string(kYuanSign) + FormatFloat00(pending_.DiscountPercent * x / 100);
            }
            return;
        }
    }
}

bool SaleDesk::DeleteLineByNumber(const std::string& numberText) {
    const auto& lines = ticket_.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].number != numberText)
            continue;
        const TicketLine line = lines[i];
        ticket_.TicketTotal -= ToMoney(line.amount);
        screen_.totalDisplay = ticket_.TicketTotal.FormatYuan();
        // The line goes even when the note cannot be printed; the error is
        // reported after, with the ticket whole.
        std::exception_ptr printerFailure;
        if (PrintsInstantly(settings_)) {
            try {
                printer_.Burst([&](PrinterDevice& port) {
                    // The line's own printing comes first: a note must never
                    // take off the paper a line the paper does not show yet.
                    PrintLinesAwaitingPaper(port);
                    port.Write(DeletionNote(line.name, line.quantity));
                });
            } catch (const PrinterError&) {
                printerFailure = std::current_exception();
            }
        }
        ticket_.Remove(i);
        screen_.codeField.clear();
        if (printerFailure)
            std::rethrow_exception(printerFailure);
        return true;
    }
    screen_.codeField.clear();
    return false;
}

void SaleDesk::EmptyTicket() {
    screen_.codeField.clear();
    screen_.goodsName.clear();
    screen_.unit.clear();
    screen_.goodsId.clear();
    pending_.PendingPrice.clear();
    screen_.totalDisplay = Money().FormatYuan();
    ticket_.Clear();
    pending_.PendingQuantity = "1";
}

void SaleDesk::ClearAll(const std::string& newTicketNumber) {
    EmptyTicket();
    // A cleared recalled ticket stays held under its own number; a new ticket
    // must not take that number, or it would be stored twice.
    screen_.ticketNumber = newTicketNumber;
    printer_.Burst([this](PrinterDevice& port) { printer_.WriteTicketEnd(port); });
}

}  // namespace pos
