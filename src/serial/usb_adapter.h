// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velko {

// The USB device a tty belongs to, as sysfs describes it.
struct UsbAdapter {
    QString product;  // plain text on one line; empty when the device gives none
    QString manufacturer;
    QString serial;      // empty when the adapter has no serial number
    int vendor_id = -1;  // -1 when not read
    int product_id = -1;
    bool found() const { return vendor_id >= 0 || !product.isEmpty() || !manufacturer.isEmpty(); }
};

// How much of the adapter to read: the port list's product text alone, or
// everything that names the adapter.
enum class UsbDetail { product, all };

// The adapter behind tty 'name' ("ttyUSB0") in the tree at 'root' (see
// port_probe.h): the tty's device, up to the USB device that holds the strings.
// Nothing found for a tty that is no USB device.
UsbAdapter ReadUsbAdapter(const QString& root, const QString& name,
                          UsbDetail detail = UsbDetail::all);

// The product text as the port list shows it: cut to keep the list narrow.
QString ShortProduct(const UsbAdapter& adapter);

// A port list entry's tool tip: the product and maker, "USB ID VVVV:PPPP" and
// the serial number when there is one, then the device the COM number opens.
QString PortToolTip(const UsbAdapter& adapter, const QString& device);

}  // namespace velko
