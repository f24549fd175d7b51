/*
 * Takes the general storage settings and replaces their bucket and credentials, leaving every
 * other value as it was.
 */
#include "app/cloud/CloudStorageSettings.h"

#include "app/cloud/CloudObjectKeys.h"

platform::net::S3ClientSettings CloudStorageSettings::current(const platform::AwsSignatureV4::Credentials &credentials)
{
    platform::net::S3ClientSettings settings = platform::net::S3ClientSettings::current();
    settings.bucket = CloudObjectKeys::bucketName();
    settings.credentials = credentials;
    return settings;
}
