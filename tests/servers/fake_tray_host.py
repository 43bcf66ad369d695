#!/usr/bin/python3
"""A stand-in for the desktop's tray on the session bus, for the end-to-end checks.

Usage: fake_tray_host.py serve          owns org.kde.StatusNotifierWatcher, says a host is there
       fake_tray_host.py tooltip        prints the ToolTip's text of every item registered

Programs that put an icon in the tray (Qt's QSystemTrayIcon among them) register their item
with the watcher; `tooltip` asks each item for its ToolTip property and prints its title and
text, one item after another. Exit code 1: no item yet (the caller waits and asks again).
"""
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MAX_ITEMS = 16  # a program that registers again and again must not grow the list without end
INTROSPECTION = f"""
<node>
  <interface name="{WATCHER}">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <method name="Items"><arg type="as" direction="out"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""


def serve():
    items = []
    node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            # An item given as a path lives at the sender's name.
            name = sender if service.startswith("/") else service
            path_of = service if service.startswith("/") else "/StatusNotifierItem"
            if len(items) < MAX_ITEMS:
                items.append(f"{name}{path_of}")
            invocation.return_value(None)
        elif method == "Items":
            invocation.return_value(GLib.Variant("(as)", (items,)))
        else:
            invocation.return_value(None)

    def on_get(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_bus(connection, name):
        connection.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get,
                                   None)

    Gio.bus_own_name(Gio.BusType.SESSION, WATCHER, Gio.BusNameOwnerFlags.NONE, on_bus, None,
                     lambda *_: sys.exit(1))
    print("ready", flush=True)
    GLib.MainLoop().run()


def tooltip():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items = bus.call_sync(WATCHER, "/StatusNotifierWatcher", WATCHER, "Items", None,
                          GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE, 5000, None)
    found = items.unpack()[0]
    if not found:
        return 1
    for item in found[:MAX_ITEMS]:
        name, _, path = item.partition("/")
        reply = bus.call_sync(name, "/" + path, "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", (ITEM, "ToolTip")), None,
                              Gio.DBusCallFlags.NONE, 5000, None)
        _, _, title, text = reply.unpack()[0]
        print(title)
        if text:
            print(text)
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["serve"]:
        serve()
    elif sys.argv[1:] == ["tooltip"]:
        sys.exit(tooltip())
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
