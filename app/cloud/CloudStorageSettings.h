#pragma once
// The storage client's settings for cloud projects: where the storage is and
// how its requests behave from the user defaults
// (platform::net::S3ClientSettings::current()), the configured bucket
// (CloudObjectKeys::bucketName()) and the member's temporary credentials.
// Main thread only.

#include "platform/net/S3ClientSettings.h"

class CloudStorageSettings {
public:
    CloudStorageSettings() = delete;

    static platform::net::S3ClientSettings current(const platform::AwsSignatureV4::Credentials &credentials);
};
