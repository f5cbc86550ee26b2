#include "platform/zef_platform_secrets.h"

// libsecret's headers (GLib, GIO) are kept away from Qt's: this file is compiled alone.
#include <libsecret/secret.h>

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// Our items: one attribute, the key, under a schema of our own name.
const SecretSchema* password_schema() {
  static const SecretSchema schema = {
      "org.pictavon.Password",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// A session bus to ask: its address in the environment, or the user's bus socket. Without
// either, GLib would try to launch a bus of its own: nothing is asked then.
bool session_bus_present() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The session bus, when there is one to ask and it is open. GDBus ends a program whose
// shared session connection closes: a bus that goes away must not end ours.
bool bus_ready() {
  if (!session_bus_present()) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  const bool open = !g_dbus_connection_is_closed(bus);
  g_object_unref(bus);
  return open;
}

// The result of a call that set an error (or not).
eSecretResult secret_result_of(GError* error) {
  if (!error) return eSecretResult::Ok;
  // No service on the bus, or no bus: the caller keeps the password another way.
  const bool absent = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR;
  g_error_free(error);
  return absent ? eSecretResult::NoService : eSecretResult::Failed;
}

bool desktop_available() {
  if (!bus_ready()) return false;
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service) g_object_unref(service);
  if (error) {
    g_error_free(error);
    return false;
  }
  return service != nullptr;
}

eSecretResult desktop_store(std::string_view key, std::string_view password) {
  if (!bus_ready()) return eSecretResult::NoService;
  const std::string k(key), p(password), label = "Quellon-Pictavon: " + k;
  GError* error = nullptr;
  secret_password_store_sync(password_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), p.c_str(), nullptr, &error,
                             "key", k.c_str(), nullptr);
  return secret_result_of(error);
}

eSecretResult desktop_lookup(std::string_view key, std::string& password) {
  password.clear();
  if (!bus_ready()) return eSecretResult::NoService;
  const std::string k(key);
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(password_schema(), nullptr, &error, "key", k.c_str(), nullptr);
  if (error) return secret_result_of(error);
  if (!found) return eSecretResult::NotFound;
  password = found;
  secret_password_free(found);
  return eSecretResult::Ok;
}

eSecretResult desktop_clear(std::string_view key) {
  if (!bus_ready()) return eSecretResult::NoService;
  const std::string k(key);
  GError* error = nullptr;
  secret_password_clear_sync(password_schema(), nullptr, &error, "key", k.c_str(), nullptr);
  return secret_result_of(error);
}

std::mutex gStoreLock;
rSecretStore gStore;  // empty: the desktop's

rSecretStore current_store() {
  std::lock_guard lock(gStoreLock);
  return gStore;
}

}  // namespace

bool secret_service_available() {
  const rSecretStore store = current_store();
  return store.available ? store.available() : desktop_available();
}

eSecretResult secret_store(std::string_view key, std::string_view password) {
  const rSecretStore store = current_store();
  return store.store ? store.store(key, password) : desktop_store(key, password);
}

eSecretResult secret_lookup(std::string_view key, std::string& password) {
  const rSecretStore store = current_store();
  return store.lookup ? store.lookup(key, password) : desktop_lookup(key, password);
}

eSecretResult secret_clear(std::string_view key) {
  const rSecretStore store = current_store();
  return store.clear ? store.clear(key) : desktop_clear(key);
}

rSecretStore secret_store_set(rSecretStore store) {
  std::lock_guard lock(gStoreLock);
  std::swap(gStore, store);
  return store;
}
