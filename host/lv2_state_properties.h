// A plug-in's state properties as the host holds them between an LV2 state interface's save and
// restore: key, type, flags and the value's bytes. Main thread of the render host.
#pragma once

#include <lv2/state/state.h>

#include <cstdint>
#include <vector>

// The object passes itself as the handle to the plug-in's save and restore calls, which reach it
// through Store and Retrieve.
class Lv2StateProperties {
public:
    struct Property {
        uint32_t key;
        uint32_t type;
        uint32_t flags;
        std::vector<unsigned char> value;
    };

    // Copies the bytes, so the caller's buffer may go afterwards. An existing key is overwritten
    // in place, type and flags included, which keeps one entry per key.
    void Set(uint32_t key, uint32_t type, const void* value, size_t size, uint32_t flags = LV2_STATE_IS_POD)
    {
        const auto* bytes = static_cast<const unsigned char*>(value);
        for (Property& property : properties) {
            if (property.key == key) {
                property = Property{key, type, flags, {bytes, bytes + size}};
                return;
            }
        }
        properties.push_back(Property{key, type, flags, {bytes, bytes + size}});
    }
    // The pointer leads into the vector, so it holds only until properties are next added,
    // replaced or cleared.
    const Property* Find(uint32_t key) const
    {
        for (const Property& property : properties) {
            if (property.key == key) {
                return &property;
            }
        }
        return nullptr;
    }

    // The plug-in's save into these properties, and its restore from them.
    LV2_State_Status SaveFrom(const LV2_State_Interface& state, LV2_Handle instance,
                              const LV2_Feature* const* features = nullptr)
    {
        // Keeps entries of an earlier save from mixing with the new ones. The old contents are
        // gone even if the save then fails.
        properties.clear();
        return state.save(instance, Store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    }
    LV2_State_Status RestoreInto(const LV2_State_Interface& state, LV2_Handle instance,
                                 const LV2_Feature* const* features = nullptr)
    {
        return state.restore(instance, Retrieve, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    }

    std::vector<Property> properties;

private:
    static LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                                  uint32_t flags)
    {
        // Refused before Set would read from the null pointer. Null with size 0 passes and is
        // stored as an empty value.
        if (!value && size > 0) {
            return LV2_STATE_ERR_UNKNOWN;
        }
        static_cast<Lv2StateProperties*>(handle)->Set(key, type, value, size, flags);
        return LV2_STATE_SUCCESS;
    }
    static const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        // An unknown key returns null and leaves size, type and flags unwritten. Otherwise the
        // plug-in gets a pointer to bytes this object still owns, so properties must not change
        // during the restore.
        const Property* property = static_cast<Lv2StateProperties*>(handle)->Find(key);
        if (!property) {
            return nullptr;
        }
        *size = property->value.size();
        *type = property->type;
        *flags = property->flags;
        return property->value.data();
    }
};
